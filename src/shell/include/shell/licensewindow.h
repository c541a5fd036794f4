// The licence window (frmLicense): the licence agreement drawn on a white window, with Print
// and Close. The text is drawn once, when the window opens, onto a surface the window keeps, so
// that it survives being covered; painting only shows that surface again.
#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;

namespace varnel {

class ErrorReporter;
struct PrintModule;

// One line of the licence page.
struct LicenseLine {
    QString text;
    bool bold = false;
};

class LicenseWindow : public QDialog {
    Q_OBJECT
  public:
    // The procedure name under which the opening reports its failures.
    static constexpr const char* OpeningProcedure = "license,form_load";
    // The window's design size, in twips.
    static constexpr int DesignWidth = 7560;
    static constexpr int DesignHeight = 4305;

    // The fifteen lines of the page, top to bottom: an empty line, the bold heading, an empty
    // line, then three paragraphs of three, six and one lines with an empty line between them.
    // Every text line starts with two blanks and holds at most 85 characters.
    static const QList<LicenseLine>& lines();

    // Answers which printer Print uses (its name); nullopt means there is none.
    using PrinterLookup = std::function<std::optional<QString>()>;

    // Draws the page (the window's opening). Failures of its steps go to errors under
    // OpeningProcedure and the opening goes on with its next step.
    // Without a lookup, Print asks for the default printer.
    explicit LicenseWindow(ErrorReporter& errors, QWidget* parent = nullptr,
                           PrinterLookup printers = {});

    // What the opening drew, line by line, in the order drawn.
    const QList<LicenseLine>& drawnLines() const { return m_drawn; }
    // The kept drawing surface: the white page with the text, without the buttons.
    const QImage& surface() const { return m_surface; }

    QPushButton* printButton() const { return m_print; }
    QPushButton* closeButton() const { return m_close; }

    // An image of the client area as Print puts it on paper: the buttons are hidden while it is
    // taken and shown again afterwards.
    QImage pageImage();

  public Q_SLOTS:
    // cmdPrint: the page on the default printer; with no printer, says so and offers to save the
    // page as a PDF file instead. The buttons are shown again in every case. Printing's library
    // is loaded with the first Print.
    void print();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void drawPage();
    void report(const char* description) noexcept;
    void savePageAsPdf(const PrintModule& printing, const QImage& page);

    ErrorReporter& m_errors;
    PrinterLookup m_printers;
    QFont m_font;
    QImage m_surface;
    QList<LicenseLine> m_drawn;
    QPushButton* m_print;
    QPushButton* m_close;
    bool m_centred = false;
};

// Opens the licence window modally over parent (which may be null) and returns when it is
// closed. Failures of its opening are reported through errors; the one-argument form reports
// them through a reporter of its own with the default support contacts.
void showLicense(QWidget* parent, ErrorReporter& errors);
void showLicense(QWidget* parent);

}  // namespace varnel
