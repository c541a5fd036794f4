// The entry point of libvarnel-mime.so.
#include "mail/mimemodule.h"

#include "mime/gmimemessages.h"

// C linkage keeps the name plain for dlsym; the static table outlives the call.
extern "C" __attribute__((visibility("default"))) const varnel::MimeModule* varnel_mime_module() {
    static const varnel::MimeModule table{&varnel::gmimeMessages};
    return &table;
}
