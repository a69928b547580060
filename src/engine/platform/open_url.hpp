#pragma once
// Opening an address in the system's browser.
#include <string>

namespace dh::platform {

// Asks the system to open the address; returns whether it took the request.
bool openUrl(const std::string& url);

}  // namespace dh::platform
