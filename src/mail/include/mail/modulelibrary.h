// A part of the program kept in a library of its own and loaded on its first use, so that what
// it needs (libcurl with its TLS libraries, GMime, the keyring, printing) is not loaded at every
// start. The libraries lie in the program's own library folder, which the program and the tools
// name in their run path (asked of the program itself): in the build tree the "plugins" folder,
// once installed <libdir>/varnel. Each holds one entry point, a function returning its table of
// functions.
#pragma once

#include <mutex>
#include <string>

namespace varnel {

class ModuleLibrary {
  public:
    // The library file name, e.g. "libvarnel-smtp.so", and its entry point. Nothing is loaded
    // before entry() is first asked.
    ModuleLibrary(const char* file, const char* entryPoint) : m_file(file), m_entry(entryPoint) {}
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // The entry point's address, the library loaded first (once, from whichever thread asks
    // first; it stays loaded for the run). nullptr when it cannot be loaded; error() then says
    // why.
    void* entry();
    const std::string& error() const { return m_error; }

  private:
    const char* m_file;
    const char* m_entry;
    void* m_handle = nullptr;
    void* m_address = nullptr;
    std::once_flag m_once;
    std::string m_error;
};

// The entry point of a module, as the table type T it returns; nullptr with error set when the
// module cannot be loaded. The library is loaded once per program, on the first call.
template <typename T>
const T* moduleTable(ModuleLibrary& library) {
    using Entry = const T* (*)();
    void* address = library.entry();
    return address != nullptr ? reinterpret_cast<Entry>(address)() : nullptr;
}

}  // namespace varnel
