#pragma once
// A server link for tutorial progress. The runtime has none of its own: the server copy
// travels through the scripts. A helper hands every finished action and every saved
// collection to the link the scripts set.
#include <string>

namespace BX::FTUE {

class IFtueNetwork {
public:
    virtual ~IFtueNetwork() = default;
    // "<section name>_<action number>"
    virtual void SyncFtueAction(const std::string& actionName) = 0;
    // The saved collection as compact JSON; isEndOfSeqFtue when the sequential tutorial ended.
    virtual void SyncFtueSectionTag(const std::string& tag, bool isEndOfSeqFtue) = 0;
};

}  // namespace BX::FTUE
