#pragma once
// URLs as the trace log shows them: without a user:password part.

#include <string>

namespace Vaultra {
namespace Soap {

std::string UrlWithoutCredentials(const std::string& url);

}  // namespace Soap
}  // namespace Vaultra
