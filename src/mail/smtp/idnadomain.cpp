/*
 * Converts a mail domain to its ASCII form with libidn2, giving either that form or libidn2's
 * error text.
 */
#include "smtp/idnadomain.h"

#include <idn2.h>

#include <cstdlib>
#include <memory>

namespace varnel {

IdnaDomain idnaDomainOf(const std::string& domain) {
    char* converted = nullptr;
    const int rc =
        idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    // Frees libidn2's buffer on both returns; freeing null does nothing.
    const std::unique_ptr<char, decltype(&std::free)> owner(converted, &std::free);
    if (rc != IDN2_OK || converted == nullptr) {
        return IdnaDomain{std::string(), idn2_strerror(rc)};
    }
    return IdnaDomain{converted, std::string()};
}

}  // namespace varnel
