// The About window (ABOUT): the program's icon, its name and version and the copyright notice,
// with an OK button. It changes nothing.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace varnel {

class SettingsFile;

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    // Where the settings name the copyright holder, and who it is when they name nobody.
    static constexpr const char* HolderSection = "about";
    static constexpr const char* HolderKey = "CopyrightHolder";
    static constexpr const char* DefaultHolder = "the Varnel developers";

    // The holder named in the settings, or DefaultHolder when the key is missing or empty.
    static QString copyrightHolder(const SettingsFile& settings);
    // The notice line for holder: "Copyright © <years> <holder>".
    static QString copyrightNotice(const QString& holder);

    explicit AboutWindow(const QString& holder, QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_version; }
    QLabel* noticeLabel() const { return m_notice; }
    QPushButton* okButton() const { return m_ok; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* m_version;
    QLabel* m_notice;
    QPushButton* m_ok;
    bool m_centred = false;
};

// Opens the About window modally over parent (which may be null) and returns when it is closed.
// The holder is read from settings; the one-argument form reads the user's own settings file.
void showAbout(QWidget* parent, const SettingsFile& settings);
void showAbout(QWidget* parent);

}  // namespace varnel
