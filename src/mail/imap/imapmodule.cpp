// The entry point of libvarnel-imap.so.
#include "mail/imapmodule.h"

#include "imap/curlimap.h"

extern "C" __attribute__((visibility("default"))) const varnel::ImapModule* varnel_imap_module() {
    // A function-local static lasts until the module is unloaded, so the returned pointer must not
    // outlive that.
    static const varnel::ImapModule table{&varnel::readInboxWithCurl,
                                          &varnel::markMailSeenWithCurl};
    return &table;
}
