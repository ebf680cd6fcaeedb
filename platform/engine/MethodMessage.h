#pragma once
// Messages by method name with a value of any kind: what a list sends to its cells
// ("the index", "the content", "taken back"). The message goes to every component of
// one object that has a method of that name:
//   - components deriving from MessageReceiver, which say whether they have the
//     method (and run it), with the value as it was sent;
//   - components that registered a text handler of that name (Component::OnMessage),
//     when the value has a text form: nothing (""), a text, an integer (decimal) or a
//     number (shortest form that reads back). A value without one does not reach them.
// Receivers first, in component order, then the text handlers; components added or
// removed by a receiver take effect from the next message. With RequireReceiver, a
// message that reached nobody is logged as an error naming the message and the object.
// Exceptions thrown by receivers are logged and contained. Main thread only.
#include <any>
#include <string_view>

#include "platform/engine/SceneObject.h"

namespace engine {

enum class SendMessageOptions : int { RequireReceiver = 0, DontRequireReceiver = 1 };

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // True when this component has a method of that name; it has then run it.
    virtual bool ReceiveMessage(std::string_view name, const std::any& value) = 0;
};

// Returns how many components received it.
int SendMessage(SceneObject& object, std::string_view name, const std::any& value, SendMessageOptions options);

// The text a text handler gets for the value; false when it has none.
bool MessageText(const std::any& value, std::string& text);

}  // namespace engine
