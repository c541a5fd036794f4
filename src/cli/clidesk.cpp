/*
 * Puts a just-saved game on the user's desk as an extra step that cannot undo the save: an unknown
 * home folder or a DeskError ends as a warning on err, and nothing is returned for the caller to
 * act on.
 */
#include "clidesk.h"

#include <ostream>

#include "app/gamedesk.h"
#include "core/clock.h"
#include "desk/desk.h"
#include "desk/deskpath.h"

namespace varnel::cli {

void keepOnDesk(const Game& game, const std::string& title, const std::string& path,
                std::ostream& err) {
    const std::string deskPath = deskFilePath();
    if (deskPath.empty()) {
        err << "varnel-cli: warning: no home folder is known, so the game is not put on the "
               "desk; the game file is saved.\n";
        return;
    }
    try {
        Desk desk(deskPath);
        putOnDesk(desk, game, title, path, SystemClock().now());
    } catch (const DeskError& e) {
        err << "varnel-cli: warning: " << e.what()
            << " The game file is saved; only the desk did not take it.\n";
    }
    err.flush();
}

}  // namespace varnel::cli
