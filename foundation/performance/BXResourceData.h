#pragma once
// BX::Performance::BXResourceData: the resource-cache and scene-object-pool settings
// record, shipped among the built-in resources as "BXResourceData". A default-made record
// holds the defaults.
#include "platform/engine/Asset.h"

namespace BX::Performance {

class BXResourceData final : public engine::Asset {
public:
    struct Fields {
        int m_MainCacheCapacity = 256;  // initial capacity of the resource cache's main table
        int m_AssetExpireTime = 60;     // seconds unused before a cached asset may be dropped
        int m_AssetShrinkInterval = 90; // seconds between asset-cache shrinks (read by nothing)
        bool m_AutoShrinkPool = true;   // scene-object pools shrink by themselves
        int m_PoolShrinkInterval = 90;  // seconds between pool shrinks
        int m_PoolExpireTime = 60;      // idle seconds before a pool may be shrunk
        int m_ShrinkPercentage = 50;    // percentage of a pool's idle objects one shrink removes
    };

    BXResourceData();
    explicit BXResourceData(Fields fields) : engine::Asset("BXResourceData"), f_(fields) {}

    int MainCacheCapacity() const { return f_.m_MainCacheCapacity; }
    int AssetExpireTime() const { return f_.m_AssetExpireTime; }
    int AssetShrinkInterval() const { return f_.m_AssetShrinkInterval; }
    bool AutoShrinkPool() const { return f_.m_AutoShrinkPool; }
    int PoolShrinkInterval() const { return f_.m_PoolShrinkInterval; }
    int PoolExpireTime() const { return f_.m_PoolExpireTime; }
    int ShrinkPercentage() const { return f_.m_ShrinkPercentage; }

private:
    Fields f_;
};

// Out of the class: the defaults of Fields are usable only once the class is complete.
inline BXResourceData::BXResourceData() : BXResourceData(Fields{}) {}

}  // namespace BX::Performance
