#pragma once
// A resource loader that is always ready and has nothing: tests derive from it and give
// only the loads they need (Load, Exists), the rest answering nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/resources/IBXResourceLoader.h"

namespace bxtest {

class StubResourceLoader : public BX::Resource::IBXResourceLoader {
public:
    bool IsReady() const override { return true; }
    std::shared_ptr<engine::Asset> Load(std::string_view, BX::Resource::AssetTypeTest) override { return nullptr; }
    std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> LoadAll(std::string_view,
                                                                          BX::Resource::AssetTypeTest) override {
        return nullptr;
    }
    void LoadAllInFolder(std::string_view, std::string_view, BX::Resource::AssetTypeTest,
                         std::vector<std::shared_ptr<engine::Asset>>&, std::vector<std::string>&) override {}
    std::shared_ptr<BX::Yield::WaitForAssetLoad> LoadAsync(const std::string&, BX::Resource::AssetTypeTest) override {
        return nullptr;
    }
    std::shared_ptr<BX::Yield::WaitForAllAssetsLoad> LoadAllAsync(const std::string&,
                                                                  BX::Resource::AssetTypeTest) override {
        return nullptr;
    }
    bool Exists(std::string_view) const override { return false; }
    void ForeachAllInFolder(std::string_view, std::string_view,
                            const std::function<void(const std::string&)>&) override {}
};

}  // namespace bxtest
