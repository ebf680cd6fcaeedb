#pragma once
// BX::EventArgs: the empty base of every record handed along with an event. Records are
// passed by pointer (null allowed); the sender keeps ownership.
namespace BX {

class EventArgs {
public:
    virtual ~EventArgs() = default;
};

}  // namespace BX
