// The entry point of libvarnel-smtp.so.
#include "mail/smtpmodule.h"

#include "smtp/curlsmtp.h"
#include "smtp/idnadomain.h"

// The table is static, so the returned pointer stays valid for as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const varnel::SmtpModule* varnel_smtp_module() {
    static const varnel::SmtpModule table{&varnel::sendSmtpWithCurl, &varnel::curlVersionText,
                                          &varnel::idnaDomainOf};
    return &table;
}
