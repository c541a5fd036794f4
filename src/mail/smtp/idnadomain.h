// The IDNA form of a mail domain, by libidn2: part of the module libvarnel-smtp.so.
#pragma once

#include <string>

#include "mail/smtpmodule.h"

namespace varnel {

IdnaDomain idnaDomainOf(const std::string& domain);

}  // namespace varnel
