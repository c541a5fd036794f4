#include "shell/piecepictures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

// The resources live in a static library, whose bundled data the linker keeps only when something
// refers to it; these references do, and register the data.
static void registerBundledResources() {
    Q_INIT_RESOURCE(art);
    Q_INIT_RESOURCE(help);
}

namespace varnel {

namespace {

// One renderer per picture for the life of the program: parsing the art is the slow part, and a
// drag asks for the same few pictures many times.
QSvgRenderer* rendererFor(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.find(name);
    if (found == renderers.end()) {
        auto renderer = std::make_shared<QSvgRenderer>();
        if (artNames().contains(name)) {
            renderer->load(artPath(name));
        }
        found = renderers.insert(name, renderer);
    }
    return found.value()->isValid() ? found.value().get() : nullptr;
}

QRectF placement(QSizeF art, QSizeF box, Qt::AspectRatioMode mode) {
    if (mode == Qt::IgnoreAspectRatio || art.isEmpty()) {
        return QRectF(QPointF(0, 0), box);
    }
    const QSizeF fitted = art.scaled(box, mode);
    return QRectF(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                  fitted);
}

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
    if (size.isEmpty() || !(ratio > 0)) {
        return {};
    }
    QSvgRenderer* renderer = rendererFor(name);
    if (renderer == nullptr) {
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
    pixmap = QPixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer->render(&painter, placement(renderer->viewBoxF().size(), QSizeF(pixels), mode));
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
    return QIcon(artPath(name));
}

QIcon pieceIcon(const std::string& letter) {
    const QString name = pieceArtName(letter);
    return name.isEmpty() ? QIcon() : artIcon(name);
}

}  // namespace varnel
