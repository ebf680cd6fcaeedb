/*
 * Compares each id that ShaderUtil hands out with the one the engine gives for the same property
 * name, and checks that the two similarly named _MainTex_ST ids differ, so a mixed-up name in
 * either would show.
 */
#include <gtest/gtest.h>

#include "platform/engine/Material.h"
#include "presentation/ShaderUtil.h"

using BX::Util::ShaderUtil;

TEST(ShaderUtil, IdsAreTheEnginesIdsOfTheSevenNames) {
    EXPECT_EQ(ShaderUtil::ID_Color(), engine::Shader::PropertyToID("_Color"));
    EXPECT_EQ(ShaderUtil::ID_MainTex(), engine::Shader::PropertyToID("_MainTex"));
    EXPECT_EQ(ShaderUtil::ID_MainTex_ST(), engine::Shader::PropertyToID("_MainTex_ST"));
    EXPECT_EQ(ShaderUtil::ID_MainTex_ST2(), engine::Shader::PropertyToID("_MainTex_ST2"));
    EXPECT_EQ(ShaderUtil::ID_MainTex_TexelSize(), engine::Shader::PropertyToID("_MainTex_TexelSize"));
    EXPECT_EQ(ShaderUtil::ID_MaskTex(), engine::Shader::PropertyToID("_MaskTex"));
    EXPECT_EQ(ShaderUtil::ID_BloomTex(), engine::Shader::PropertyToID("_BloomTex"));
    EXPECT_NE(ShaderUtil::ID_MainTex_ST(), ShaderUtil::ID_MainTex_ST2());
}
