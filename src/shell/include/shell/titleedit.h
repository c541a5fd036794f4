// The title box Title. The game file cannot carry a double quote, so the box never holds one:
// a typed quote is discarded and a pasted or dropped text arrives without its quotes.
#pragma once

#include <QLineEdit>

#include <functional>

namespace varnel {

class TitleEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TitleEdit(QWidget* parent = nullptr);

    // Called for every key press that gives a character (Backspace and Enter included) with
    // that character; the key is discarded when it returns false.
    void setKeyFilter(std::function<bool(char32_t)> filter) { m_keyFilter = std::move(filter); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<bool(char32_t)> m_keyFilter;
};

}  // namespace varnel
