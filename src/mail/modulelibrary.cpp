#include "mail/modulelibrary.h"

#include <dlfcn.h>

namespace varnel {

void* ModuleLibrary::entry() {
    std::call_once(m_once, [this] {
        // By its name alone: the loader looks in the calling program's run path, which names
        // the program's own library folder.
        m_handle = ::dlopen(m_file, RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            const char* why = ::dlerror();
            m_error =
                std::string("Cannot load ") + m_file + ": " + (why != nullptr ? why : "unknown");
            return;
        }
        m_address = ::dlsym(m_handle, m_entry);
        if (m_address == nullptr) {
            m_error = std::string("Cannot find ") + m_entry + " in " + m_file;
        }
    });
    return m_address;
}

}  // namespace varnel
