#pragma once
// Which thread is the main thread: the one that ran static initialisation, or the one
// that last called MarkMainThread (an Engine marks its creating thread).
namespace engine {
void MarkMainThread();
bool IsMainThread();
}  // namespace engine
