// The help window: the program's own help pages, bundled with it, in a browser with a contents
// page, links between the pages and Back. Help > Contents opens it at its contents and does not
// wait for it; there is one help window at a time.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace varnel {

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // The contents page.
    static QUrl contentsUrl();
    // Where a window of outer size `size` goes beside the main window's frame `beside`, within
    // the screen's free area `room`: to its right where it fits, else to its left, else at the
    // side with more room, kept on the screen; its top level with the main window's.
    static QPoint placeBeside(const QRect& beside, const QSize& size, const QRect& room);

    explicit HelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

  public Q_SLOTS:
    void showContents();

  protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes the window, as its Close button does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void follow(const QUrl& link);
    void showTitle();

    QTextBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
    bool m_placed = false;
};

// Shows the help window at its contents, raised above parent's window; creates it when none is
// open, beside parent's window so that the board stays in sight (centred without a parent).
// Returns at once; the window deletes itself when closed.
void showHelpContents(QWidget* parent);
// The open help window, or null.
HelpWindow* openHelpWindow();

}  // namespace varnel
