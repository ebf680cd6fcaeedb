#pragma once
// The full dotted name of a type ("BX.FrameDriver.BXFrameDriver"), as logs print it.
#include <string>
#include <typeinfo>

namespace BX {

std::string DottedTypeName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
    static const std::string name = DottedTypeName(typeid(T));
    return name;
}

}  // namespace BX
