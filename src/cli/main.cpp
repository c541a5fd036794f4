// varnel-cli: the game record and the mail texts of Varnel without a window, for scripts and
// for checking games.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "mail/secrets.h"

int main(int argc, char* argv[]) {
    try {
        if (varnel::dropTlsKeyLogFile()) {
            std::cerr << "varnel-cli: SSLKEYLOGFILE is ignored: the keys of the mail sessions' "
                         "encryption are written to no file.\n";
        }
        const std::vector<std::string> args(argv + 1, argv + argc);
        return varnel::cli::runCommandLine(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "varnel-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "varnel-cli: unexpected failure\n";
    }
    return varnel::cli::BadInput;
}
