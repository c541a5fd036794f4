// The Mail Options window (frmOptions): the open game's mail options. It opens with the game's
// options once they are set, else with the user's defaults; OK stores them into the game, Make
// Default writes them to the settings file and leaves the window open, Cancel and the close box
// change nothing. No double quote can enter its text fields, since the game file cannot carry one:
// a typed quote is discarded and a pasted text arrives without its quotes.
#pragma once

#include <QDialog>

#include "app/mailoptionsform.h"
#include "app/settingsfile.h"
#include "record/game.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace varnel {

class MailOptionsWindow : public QDialog {
    Q_OBJECT
  public:
    // The window keeps references to both for its lifetime.
    MailOptionsWindow(Game& game, SettingsFile& settings, QWidget* parent = nullptr);

    // The filter list of the Browse chooser.
    static const QString BrowseFilters;

    // A chosen file as a command word of txtApp: the path as it is when it holds only characters
    // that no command-line splitting treats specially, else in single quotes.
    static QString commandWordFor(const QString& path);

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void load();
    MailOptionsForm controls() const;
    void makeDefault();
    void browse();

    Game& m_game;
    SettingsFile& m_settings;
    // What Load produced; OK hands on the parts that tell the game's own options from typed ones.
    MailOptionsForm m_loaded;
    bool m_centred = false;

    QButtonGroup* m_method;
    QLineEdit* m_internet;
    QLineEdit* m_file;
    QCheckBox* m_launch;
    QLineEdit* m_app;
    QCheckBox* m_moveList;
    QCheckBox* m_moveListSan;
    QCheckBox* m_charBoard;
    QCheckBox* m_data;
};

}  // namespace varnel
