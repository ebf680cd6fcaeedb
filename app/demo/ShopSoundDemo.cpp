/*
 * Attaching registers three callbacks on the host: one starts the music at the map state, one
 * polls the audio log whenever the view's watch runs, and one adds the log's total to the summary.
 * The watch callback owns the printing state through a shared pointer, so it outlives the attach
 * call.
 */
#include "app/demo/ShopSoundDemo.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/ClientHost.h"
#include "platform/audio/AudioLog.h"
#include "platform/engine/Engine.h"
#include "presentation/audio/AudioManager.h"

namespace {

bool Started(const audio::AudioEvent& e) {
    return e.kind == audio::AudioEventKind::Play || e.kind == audio::AudioEventKind::PlayDelayed;
}

// The sounds started since the last look, oldest first, one line each.
struct SoundLines {
    // Taken at construction, so sounds started before the demo was attached are not printed.
    uint64_t seen = audio::AudioLog::SoundsStarted();

    void Print(ClientView& view) {
        const uint64_t now = audio::AudioLog::SoundsStarted();
        if (now == seen) return;
        const auto& events = audio::AudioLog::Events();
        std::vector<const audio::AudioEvent*> fresh;
        // Walks back from the newest event; with 3 seen and 5 now, it stops after two starts.
        for (auto it = events.rbegin(); it != events.rend() && fresh.size() < now - seen; ++it)
            if (Started(*it)) fresh.push_back(&*it);
        seen = now;
        std::reverse(fresh.begin(), fresh.end());
        for (const audio::AudioEvent* e : fresh) view.Print("sound", e->clip + (e->loop ? " (loops)" : ""));
    }
};

}  // namespace

void AttachShopSoundDemo(ClientHost& host) {
    auto lines = std::make_shared<SoundLines>();
    host.AtMapState([](ClientHost&) {
        if (BX::AudioManager* audio = BX::AudioManager::Instance()) audio->PlayMusic("shop_theme.wav");
    });
    host.view().Watch([lines](ClientView& view) { lines->Print(view); });
    host.AddSummarySource([](ClientSummary& s) {
        s.Count("sound(s) started", static_cast<long long>(audio::AudioLog::SoundsStarted()));
    });
}
