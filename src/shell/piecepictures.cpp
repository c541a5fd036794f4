#include "shell/piecepictures.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "shell/artrender.h"
#include "shell/bakedart.h"

// The resources live in a static library, whose bundled data the linker keeps only when something
// refers to it; these references do, and register the data.
static void registerBundledResources() {
    Q_INIT_RESOURCE(art);
    Q_INIT_RESOURCE(help);
}

namespace varnel {

namespace {

// An icon drawn from the art when it is shown, at the size and density asked for; the pictures
// of the other icon modes (disabled, selected) come from the style, as for any icon.
class ArtIconEngine : public QIconEngine {
  public:
    explicit ArtIconEngine(QString name) : m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect.topLeft(), scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        QPixmap picture = artPixmap(m_name, size, scale);
        if (mode != QIcon::Normal && !picture.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap styled =
                QApplication::style()->generatedIconPixmap(mode, picture, &option);
            if (!styled.isNull()) {
                picture = styled;
            }
        }
        return picture;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new ArtIconEngine(m_name); }
    QString key() const override { return QStringLiteral("varnel-art"); }

  private:
    QString m_name;
};

}  // namespace

void initArtResources() {
    static const bool registered = [] {
        registerBundledResources();
        return true;
    }();
    (void)registered;
}

const QStringList& artNames() {
    static const QStringList names = {
        QStringLiteral("wk"),     QStringLiteral("wq"),      QStringLiteral("wr"),
        QStringLiteral("wb"),     QStringLiteral("wn"),      QStringLiteral("wp"),
        QStringLiteral("bk"),     QStringLiteral("bq"),      QStringLiteral("br"),
        QStringLiteral("bb"),     QStringLiteral("bn"),      QStringLiteral("bp"),
        QStringLiteral("board"),  QStringLiteral("icon"),    QStringLiteral("open"),
        QStringLiteral("mail"),   QStringLiteral("options"), QStringLiteral("exit"),
        QStringLiteral("switch"), QStringLiteral("fetch")};
    return names;
}

QString artPath(const QString& name) {
    initArtResources();
    return QStringLiteral(":/art/%1.svg").arg(name);
}

QString pieceArtName(const std::string& letter) {
    if (letter.size() != 1) {
        return {};
    }
    static const std::string kinds = "kqrbnp";
    const char c = letter[0];
    const bool white = c >= 'A' && c <= 'Z';
    const char kind = white ? static_cast<char>(c - 'A' + 'a') : c;
    if (kinds.find(kind) == std::string::npos) {
        return {};
    }
    return QString(QChar(white ? 'w' : 'b')) + QChar(kind);
}

QPixmap artPixmap(const QString& name, QSize size, qreal ratio, Qt::AspectRatioMode mode) {
    if (size.isEmpty() || !(ratio > 0) || !artNames().contains(name)) {
        return {};
    }
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio - 0.01)),
                       static_cast<int>(std::ceil(size.height() * ratio - 0.01)));
    const QString key = QStringLiteral("varnel-art/%1/%2x%3/%4/%5")
                            .arg(name)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(int(mode));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    // Drawn ahead at build time where it can be (the pictures of a start at the design size);
    // else Qt's own SVG image plugin draws the art at the size asked for, Qt loading it (and
    // Qt Svg) with the first such picture, not at the program's start.
    if (const std::optional<QImage> baked = bakedArt(name, pixels, mode)) {
        pixmap = QPixmap::fromImage(*baked);
    } else {
        pixmap = renderArt(artPath(name), pixels, mode);
    }
    if (pixmap.isNull()) {
        return {};
    }
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap piecePixmap(const std::string& letter, int size, qreal ratio) {
    const QString name = pieceArtName(letter);
    if (name.isEmpty()) {
        return {};
    }
    return artPixmap(name, QSize(size, size), ratio);
}

QIcon artIcon(const QString& name) {
    if (!artNames().contains(name) || !QFile::exists(artPath(name))) {
        return {};
    }
    return QIcon(new ArtIconEngine(name));
}

QIcon pieceIcon(const std::string& letter) {
    const QString name = pieceArtName(letter);
    return name.isEmpty() ? QIcon() : artIcon(name);
}

}  // namespace varnel
