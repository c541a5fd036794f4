/*
 * Sets libcurl up with an allocator of its own and applies the options the mail connections share.
 * Allocation goes straight to the C heap, while release and growth both end in one wiping free. A
 * libcurl that is already initialised keeps the allocator it had, so initialiseCurl has to run
 * before any other use of the library.
 */
#include "curl/curlsession.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace varnel {

namespace {

// Only the pointer arrives here, so the heap is asked for the block's size; explicit_bzero, unlike
// memset, is not optimised away before a free.
void wipingFree(void* block) {
    if (block != nullptr) {
        ::explicit_bzero(block, ::malloc_usable_size(block));
        std::free(block);
    }
}

void* plainMalloc(size_t size) {
    return std::malloc(size);
}

void* plainCalloc(size_t count, size_t size) {
    return std::calloc(count, size);
}

// A block that grows moves without leaving its old bytes behind.
void* wipingRealloc(void* block, size_t size) {
    if (block == nullptr) {
        return std::malloc(size);
    }
    if (size == 0) {
        wipingFree(block);
        return nullptr;
    }
    const size_t old = ::malloc_usable_size(block);
    void* moved = std::malloc(size);
    // As with realloc, a failure leaves the old block untouched and still the caller's.
    if (moved == nullptr) {
        return nullptr;
    }
    std::memcpy(moved, block, old < size ? old : size);
    wipingFree(block);
    return moved;
}

char* plainStrdup(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

}  // namespace

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, plainMalloc, wipingFree, wipingRealloc,
                             plainStrdup, plainCalloc);
    });
}

void pinConnection(CURL* handle, const char* protocols, curl_slist* pin) {
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle, CURLOPT_RESOLVE, pin);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace varnel
