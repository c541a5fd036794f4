// The application's style as the program starts it: the platform's own, except that the menu
// bar's extension arrow (shown only when the menus do not fit, which the window's smallest size
// never lets happen) gets no picture. Qt looks for that picture among files in sizes of which
// some do not exist, and the look-up of a missing one loads every image plugin (Qt Svg with
// them) before the first window is shown.
#pragma once

#include <QProxyStyle>

namespace varnel {

class StartupStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace varnel
