#pragma once
// Wait objects of asynchronous asset loads: ready once the load has ended, with the asset
// or with null. A routine yields one (as a custom wait) until Ready.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Routine.h"

namespace BX::Yield {

class WaitForAssetLoad : public engine::CustomYieldInstruction {
public:
    explicit WaitForAssetLoad(std::string path) : Path(std::move(path)) {}
    bool keepWaiting() override { return !Ready; }
    template <class T>
    std::shared_ptr<T> ResourceAs() const {
        return std::dynamic_pointer_cast<T>(Resource);
    }

    std::string Path;
    bool Ready = false;
    std::shared_ptr<engine::Asset> Resource;
};

class WaitForAllAssetsLoad : public engine::CustomYieldInstruction {
public:
    explicit WaitForAllAssetsLoad(std::string path) : Path(std::move(path)) {}
    bool keepWaiting() override { return !Ready; }

    std::string Path;
    bool Ready = false;
    // Null where the load set no result.
    std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> Resources;
};

}  // namespace BX::Yield
