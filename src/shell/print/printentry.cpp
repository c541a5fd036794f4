// The entry point of libvarnel-print.so.
#include "shell/pageprinting.h"
#include "shell/printmodule.h"

// C linkage keeps the name unmangled for lookup; the table is static, so the returned pointer must
// not be freed.
extern "C" __attribute__((visibility("default"))) const varnel::PrintModule* varnel_print_module() {
    static const varnel::PrintModule table{&varnel::defaultPrinterName, &varnel::printOnPrinter,
                                           &varnel::printToPdf};
    return &table;
}
