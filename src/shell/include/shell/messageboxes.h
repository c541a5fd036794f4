// The program's three message boxes, all titled "Varnel": the save question (question icon,
// Yes, No and Cancel, Yes first), the warning (exclamation icon, OK) and the information (OK).
#pragma once

#include <string>

#include "app/filecommandsview.h"
#include "core/errorlog.h"

class QWidget;

namespace varnel {

SaveAnswer askSaveQuestion(QWidget* parent, const std::string& question);
void showWarningBox(QWidget* parent, const std::string& text);
void showInformationBox(QWidget* parent, const std::string& text);

// The error reporter's warning, over whichever window of the program is active.
class MessageBoxWarning : public WarningDisplay {
  public:
    void showWarning(const std::string& text) override;
};

}  // namespace varnel
