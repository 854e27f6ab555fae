#include <mutex>

#include "archiver/ArchiverImpl.h"

namespace ArchiverService {

namespace {

// Empty until the first request; its reference goes when the library unloads.
Common::InterfacePtr<IArchiver> theArchiver;
std::mutex creation;

}  // namespace

IArchiver* ArchiverFactory::CreateInstance()
{
    std::lock_guard<std::mutex> lock(creation);
    if (!theArchiver)
        theArchiver = static_cast<IArchiver*>(new ArchiverImpl);
    return theArchiver;
}

}  // namespace ArchiverService
