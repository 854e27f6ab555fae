#include <mutex>

#include "archiver/ArchiverImpl.h"
#include "archiver/ArchiverTesting.h"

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

void ForgetProcessArchiver()
{
    Common::InterfacePtr<IArchiver> forgotten;
    {
        std::lock_guard<std::mutex> lock(creation);
        forgotten = theArchiver;
        theArchiver = nullptr;
    }
    // The last reference may go here, outside the lock.
}

}  // namespace ArchiverService
