#pragma once
// BX::Util::ShaderUtil: the shader property ids that the post-processing stack, the
// sprite sheets, the skeleton atlas and the flip-books share. Each id is taken from the
// engine for its property name when the table is first used. Main thread only.
namespace BX::Util {

struct ShaderUtil {
    static int ID_Color();
    static int ID_MainTex();
    static int ID_MainTex_ST();
    static int ID_MainTex_ST2();
    static int ID_MainTex_TexelSize();
    static int ID_MaskTex();
    static int ID_BloomTex();
};

}  // namespace BX::Util
