#include "mail/modulelibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <vector>

namespace varnel {

namespace {

// The folders the program itself looks for its libraries in, in order: LD_LIBRARY_PATH, its run
// path, the system's. Asked of the program rather than left to dlopen, whose lookup follows the
// object that calls it, and that is not the program when a tool (a sanitizer) wraps dlopen.
std::vector<std::string> programSearchPath() {
    std::vector<std::string> folders;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) {
        return folders;
    }
    Dl_serinfo size{};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
        std::vector<char> buffer(size.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned int i = 0; i < info->dls_cnt; ++i) {
                // Only whole paths: a relative or empty entry is read from the current folder,
                // which may be a folder of received files.
                const char* name = info->dls_serpath[i].dls_name;
                if (name != nullptr && name[0] == '/') {
                    folders.emplace_back(name);
                }
            }
        }
    }
    ::dlclose(program);
    return folders;
}

}  // namespace

void* ModuleLibrary::entry() {
    std::call_once(m_once, [this] {
        for (const std::string& folder : programSearchPath()) {
            const std::string path = folder + "/" + m_file;
            if (::access(path.c_str(), F_OK) == 0) {
                m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
                break;
            }
        }
        if (m_handle == nullptr) {
            // Not found there (or not loadable): dlopen's own lookup, which also says why not.
            m_handle = ::dlopen(m_file, RTLD_NOW | RTLD_LOCAL);
        }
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
