// Stands in for the map upload component. It answers from the environment: SENDG_MEMORY is the free memory in
// bytes, SENDG_FAIL names the entry point that fails (with SENDG_FAIL_CODE, -10 by default), and SENDG_LOG names a
// file that gets one line a call.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "vector/img/img_upload_api.h"

namespace {

bool connected = false;

int32_t Answer(const char* entryPoint, const std::string& details = {}) {
    if (const char* log = std::getenv("SENDG_LOG"))
        std::ofstream(log, std::ios::app) << entryPoint << ' ' << details << '\n';
    const char* failing = std::getenv("SENDG_FAIL");
    if (failing && std::strcmp(failing, entryPoint) == 0) {
        const char* code = std::getenv("SENDG_FAIL_CODE");
        return code ? std::atoi(code) : -10;
    }
    return 1;
}

}  // namespace

int32_t se_connect(int32_t usb, const char* port, const char* key) {
    const int32_t result = Answer("se_connect", std::to_string(usb) + ' ' + port + ' ' + key);
    connected = result == 1;
    return result;
}

int32_t se_disconnect(void) {
    connected = false;
    return Answer("se_disconnect");
}

int32_t se_get_id(void) {
    return 3456;
}

int32_t se_get_memory(void) {
    const char* memory = std::getenv("SENDG_MEMORY");
    return memory ? std::atoi(memory) : 4 << 20;
}

const char* se_get_version(void) {
    return "Double 1.0";
}

int32_t se_erase_memory(void) {
    return connected ? Answer("se_erase_memory") : -3;
}

int32_t se_add_file(const char* path, const char* mapSet) {
    return connected ? Answer("se_add_file", std::string(path) + ' ' + mapSet) : -3;
}

int32_t se_upload(se_progress progress, int32_t lineSpeed) {
    if (!connected) return -3;
    for (int32_t sent = 0; sent <= 4096; sent += 1024) {
        if (progress && !progress(sent, 0)) return -4;
    }
    return Answer("se_upload", std::to_string(lineSpeed));
}

int32_t se_upload_no_callback(int32_t lineSpeed) {
    return connected ? Answer("se_upload_no_callback", std::to_string(lineSpeed)) : -3;
}
