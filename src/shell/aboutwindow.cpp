#include "shell/aboutwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "app/settingsfile.h"
#include "app/version.h"
#include "shell/centerwindow.h"
#include "shell/piecepictures.h"
#include "shell/windowlayout.h"

namespace varnel {

namespace {

// The years of the notice; a release in a later year adds to them.
const QString CopyrightYears = QStringLiteral("2026");

constexpr int WindowWidth = 4620;
constexpr layout::TwipsRect PictureRect{240, 240, 615, 495};
constexpr layout::TwipsRect VersionRect{1200, 480, 1815, 255};
// OK stands at the bottom right, under the notice, where a dialog's buttons are looked for.
constexpr int OkWidth = 1095;
constexpr int OkHeight = 375;
constexpr int OkGap = 300;
// The notice runs under the icon and the version across the window's width, so that the line
// with the default holder's name never breaks; only a longer holder's name wraps, between words.
constexpr layout::TwipsRect NoticeRect{240, 840, 4140, 255};
constexpr int BottomMargin = 240;

double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

// Picture1: the program icon drawn for the density of the screen it is shown on.
class IconPicture : public QWidget {
  public:
    explicit IconPicture(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        const int side = qMin(width(), height());
        const QPixmap icon =
            artPixmap(QStringLiteral("icon"), QSize(side, side), devicePixelRatioF());
        QPainter painter(this);
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), icon);
    }
};

}  // namespace

QString AboutWindow::copyrightHolder(const SettingsFile& settings) {
    const QString holder =
        QString::fromStdString(settings.GetProfile(HolderSection, HolderKey)).trimmed();
    return holder.isEmpty() ? QString::fromLatin1(DefaultHolder) : holder;
}

QString AboutWindow::copyrightNotice(const QString& holder) {
    return QStringLiteral("Copyright \u00A9 %1 %2").arg(CopyrightYears, holder);
}

AboutWindow::AboutWindow(const QString& holder, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("ABOUT"));
    setWindowTitle(QStringLiteral("About Varnel"));
    setModal(true);

    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    const double dpi = screenDotsPerInch();
    auto* picture = new IconPicture(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(layout::toPixels(PictureRect, dpi));

    m_version = new QLabel(
        QStringLiteral("Varnel ") + QString::fromUtf8(VersionText.data(), VersionText.size()),
        this);
    m_version->setObjectName(QStringLiteral("Label1"));
    m_version->setTextFormat(Qt::PlainText);
    QPalette black = m_version->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_version->setPalette(black);
    m_version->setGeometry(layout::toPixels(VersionRect, dpi));

    // The holder comes from a settings file anyone can edit: shown as plain text, never markup.
    m_notice = new QLabel(copyrightNotice(holder), this);
    m_notice->setObjectName(QStringLiteral("lblCopyright"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QRect noticeBox = layout::toPixels(NoticeRect, dpi);
    const int noticeHeight = qMax(noticeBox.height(), m_notice->heightForWidth(noticeBox.width()));
    m_notice->setGeometry(noticeBox.x(), noticeBox.y(), noticeBox.width(), noticeHeight);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    const int textBottom = qMax(picture->geometry().bottom(), m_notice->geometry().bottom()) + 1;
    // Never smaller than the style draws a button with its text.
    const QSize okSize = QSize(layout::toPixels(OkWidth, dpi), layout::toPixels(OkHeight, dpi))
                             .expandedTo(m_ok->sizeHint());
    m_ok->setGeometry(QRect(
        QPoint(noticeBox.right() + 1 - okSize.width(), textBottom + layout::toPixels(OkGap, dpi)),
        okSize));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(layout::toPixels(WindowWidth, dpi),
                 m_ok->geometry().bottom() + 1 + layout::toPixels(BottomMargin, dpi));
}

void AboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred once the frame is known, and only on the first showing.
    if (!m_centred) {
        m_centred = true;
        centerWindow(this);
    }
}

void showAbout(QWidget* parent, const SettingsFile& settings) {
    AboutWindow window(AboutWindow::copyrightHolder(settings), parent);
    window.exec();
}

void showAbout(QWidget* parent) {
    const SettingsFile settings;
    showAbout(parent, settings);
}

}  // namespace varnel
