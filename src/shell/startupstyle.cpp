/*
 * Returns a null icon for the two toolbar extension buttons and passes other standard icon
 * requests to the base style.
 */
#include "shell/startupstyle.h"

namespace varnel {

QIcon StartupStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        return {};
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace varnel
