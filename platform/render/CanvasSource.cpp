/*
 * Holds one process-wide function pointer that Install replaces; List clears the output before the
 * call, so without a function the result is empty.
 */
#include "platform/render/CanvasSource.h"

namespace engine::render {
namespace {

CanvasSource::ListFunction& TheList() {
    static CanvasSource::ListFunction list = nullptr;
    return list;
}

}  // namespace

void CanvasSource::Install(ListFunction list) { TheList() = list; }

void CanvasSource::List(std::vector<CanvasEntry>& out) {
    out.clear();
    if (ListFunction list = TheList()) list(out);
}

}  // namespace engine::render
