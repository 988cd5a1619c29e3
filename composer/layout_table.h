#pragma once
// The stored layout of the main window: the window record, then every unit in stored order. The
// unit stored first lies on top; the card's units follow the control panel, the skin lies last.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "assets.h"
#include "handlers.h"
#include "runtime/layout.h"

namespace layout {

inline constexpr int kMainWindow = 1;
inline constexpr int kWindowWidth = 692;
inline constexpr int kWindowHeight = 895;

// The sample account number and the title's site, both ours to choose.
#define CARD_SAMPLE_ACCOUNT "1234567890"
#define CARD_TITLE_SITE "www.nuanyingbao.example"

// The age line's font record: height -16, weight 400, GB2312 character set, face 微软雅黑.
inline constexpr std::array<std::uint8_t, 60> kAgeLineFont = {
    0xF0, 0xFF, 0xFF, 0xFF,                          // height -16
    0,    0,    0,    0,                             // width
    0,    0,    0,    0,                             // escapement
    0,    0,    0,    0,                             // orientation
    0x90, 0x01, 0,    0,                             // weight 400
    0,    0,    0,                                   // italic, underline, strike-out
    134,                                             // character set: GB2312
    3,    2,    1,                                   // output precision, clip precision, quality (draft)
    0x22,                                            // variable pitch, Swiss
    0xCE, 0xA2, 0xC8, 0xED, 0xD1, 0xC5, 0xBA, 0xDA,  // 微软雅黑 in the code page
};

inline constexpr rt::Binding kWindowBindings[] = {{rt::event::created, &on_main_window_created}};
inline constexpr rt::Binding kGenerateBindings[] = {{rt::event::click, &copy_texts_to_card}};
inline constexpr rt::Binding kSaveBindings[] = {{rt::event::click, &on_save_clicked}};
inline constexpr rt::Binding kDropBindings[] = {{rt::event::files_dropped, &on_file_dropped}};
inline constexpr rt::Binding kImportBindings[] = {{rt::event::click, &on_import_avatar_clicked}};
inline constexpr rt::Binding kFetchBindings[] = {{rt::event::click, &on_fetch_avatar_clicked}};
inline constexpr rt::Binding kTickSliderBindings[] = {{rt::event::change, &on_tick_slider_moved}};
inline constexpr rt::Binding kShopSliderBindings[] = {{rt::event::change, &on_shop_slider_moved}};
inline constexpr rt::Binding kOrnamentBindings[] = {{rt::event::click, &on_toggle_ornament_clicked}};
inline constexpr rt::Binding kRefreshBindings[] = {{rt::event::click, &on_refresh_clicked}};

using rt::UnitKind;
inline constexpr rt::Rgba kCardGrey = {141, 135, 135, 254};

// The table stays laid out as a table.
// clang-format off
inline constexpr rt::UnitRecord kMainUnits[] = {
    // The title and the control panel.
    {.kind = UnitKind::label, .name = "标签EX1", .rect = {8, 0, 648, 32}, .text = "暖萤宝晴岚卡坊 " CARD_TITLE_SITE,
     .font_px = 15, .word_wrap = false, .passes_presses = true},
    {.kind = UnitKind::label, .name = "标签EX2", .rect = {496, 40, 80, 26}, .text = "你的名称："},
    {.kind = UnitKind::edit_box, .name = "编辑框EX1", .rect = {560, 40, 128, 26}, .text = "我是暖萤宝"},
    {.kind = UnitKind::label, .name = "标签EX3", .rect = {496, 72, 80, 26}, .text = "个人介绍："},
    {.kind = UnitKind::edit_box, .name = "编辑框EX2", .rect = {560, 72, 128, 26}, .text = "欢迎关注暖萤宝Q" CARD_SAMPLE_ACCOUNT},
    {.kind = UnitKind::label, .name = "标签EX11", .rect = {496, 104, 80, 26}, .text = "店主左侧："},
    {.kind = UnitKind::edit_box, .name = "编辑框EX3", .rect = {560, 104, 128, 26}, .text = "Q" CARD_SAMPLE_ACCOUNT},
    {.kind = UnitKind::label, .name = "标签EX13", .rect = {496, 136, 80, 26}, .text = "年龄性别："},
    {.kind = UnitKind::edit_box, .name = "编辑框EX5", .rect = {560, 136, 128, 26}, .text = "23岁丨男"},
    {.kind = UnitKind::label, .name = "标签EX5", .rect = {496, 168, 80, 26}, .text = "你的扣扣："},
    {.kind = UnitKind::edit_box, .name = "编辑框EX4", .rect = {560, 168, 128, 26}, .text = CARD_SAMPLE_ACCOUNT},
    {.kind = UnitKind::label, .name = "标签EX6", .rect = {496, 200, 192, 72},
     .text = "背景图片设置方法\r\n将你喜欢的图片拖入此软件即可~ 如果内容不显示,请点击【刷新图片】"},
    {.kind = UnitKind::button, .name = "按钮EX1", .rect = {496, 279, 184, 32}, .text = "生成图片", .bindings = kGenerateBindings},
    {.kind = UnitKind::button, .name = "按钮EX10", .rect = {496, 319, 184, 32}, .text = "刷新图片", .bindings = kRefreshBindings},
    {.kind = UnitKind::button, .name = "按钮EX9", .rect = {496, 359, 184, 32}, .text = "保存高清图片", .bindings = kSaveBindings},
    {.kind = UnitKind::button, .name = "按钮EX4", .rect = {496, 400, 160, 42}, .text = "获取对方头像\r\n[如果软件卡死请导入头像]",
     .bindings = kFetchBindings},
    {.kind = UnitKind::button, .name = "按钮EX3", .rect = {656, 400, 24, 42}, .text = "导入", .bindings = kImportBindings},
    {.kind = UnitKind::button, .name = "按钮EX2", .rect = {496, 448, 184, 32}, .text = "显示/不显示非凡头像挂件",
     .bindings = kOrnamentBindings},
    {.kind = UnitKind::label, .name = "标签EX4", .rect = {496, 488, 80, 26}, .text = "认证移动"},
    {.kind = UnitKind::slider, .name = "滚动条EX1", .rect = {496, 520, 192, 26}, .minimum = -120, .maximum = 120,
     .position = 0, .page = 20, .arrow_step = 5, .wheel_step = 20, .bindings = kTickSliderBindings},
    {.kind = UnitKind::label, .name = "标签EX7", .rect = {496, 552, 80, 26}, .text = "小店店主移动"},
    {.kind = UnitKind::slider, .name = "滚动条EX2", .rect = {496, 584, 192, 26}, .minimum = -150, .maximum = 80,
     .position = 0, .page = 20, .arrow_step = 5, .wheel_step = 20, .bindings = kShopSliderBindings},
    {.kind = UnitKind::label, .name = "标签EX12", .rect = {496, 624, 184, 88},
     .text = "警告：请勿移动本窗口，请保证窗口完全显示！否则保存图片将出现错误！\r\n保存好的图片将在程序目录，请解压后运行本软件！",
     .text_color = {255, 0, 0, 254}},

    // The card, from its top layer down.
    {.kind = UnitKind::trans_label, .name = "透明标签1", .rect = {166, 758, 306, 32}, .text = "18岁丨男",
     .font_px = 16, .text_color = {141, 135, 135, 255}, .alignment = 1, .word_wrap = false,
     .font_record = kAgeLineFont},
    {.kind = UnitKind::picture_box, .name = "图片框ex4", .rect = {29, 676, 120, 150}, .picture = asset_ornament_png,
     .display_mode = 1},
    {.kind = UnitKind::label, .name = "标签EX10", .rect = {136, 590, 352, 32}, .text = "欢迎关注棠溪月Q" CARD_SAMPLE_ACCOUNT,
     .font_px = 24, .text_color = kCardGrey, .alignment = 1},
    {.kind = UnitKind::label, .name = "标签EX9", .rect = {12, 523, 468, 40}, .text = "我是棠溪月", .font_px = 33,
     .text_color = {25, 25, 25, 254}, .alignment = 4},
    {.kind = UnitKind::label, .name = "标签EX8", .rect = {160, 712, 248, 32}, .text = "Q" CARD_SAMPLE_ACCOUNT,
     .font_px = 25, .text_color = kCardGrey, .alignment = 1},
    {.kind = UnitKind::picture_box, .name = "图片框ex3", .rect = {36, 711, 107, 107}, .picture = asset_avatar_jpg,
     .display_mode = 1, .corner = 107},
    {.kind = UnitKind::picture_box, .name = "小店店主", .rect = {323, 713, 84, 29}, .picture = asset_shop_badge_png,
     .display_mode = 0},
    {.kind = UnitKind::picture_box, .name = "对钩", .rect = {331, 525, 48, 40}, .picture = asset_tick_seal_png,
     .display_mode = 0},
    {.kind = UnitKind::picture_box, .name = "图片框EX2", .rect = {8, 40, 480, 852}, .picture = asset_card_panel_png,
     .display_mode = 1},
    {.kind = UnitKind::picture_box, .name = "图片框EX1", .rect = {8, 32, 480, 852}, .picture = asset_background_jpg,
     .display_mode = 1},

    // Beneath everything: the skin; then the units without a look of their own.
    {.kind = UnitKind::window_skin, .name = "窗口EX1", .rect = {8, 8, 60, 60}, .frame_picture = asset_skin_frame_png,
     .close_pictures = {asset_close_normal_png, asset_close_hover_png, asset_close_pressed_png, asset_close_cross_png}},
    {.kind = UnitKind::drop_target, .name = "拖放对象1", .rect = {8, 8, 26, 26}, .accepts = {true, true, true, true},
     .bindings = kDropBindings},
    {.kind = UnitKind::common_dialog, .name = "通用对话框1", .rect = {616, 488, 26, 26},
     .dialog = {.type = 0,
                .filter = "图片文件（*.jpg;*.bmp;*png;*.gif;）|*.jpg;*.bmp;*png*;.gif",
                .filter_index = 0,
                .create_prompt = false,
                .file_must_exist = true,
                .overwrite_prompt = true,
                .path_must_exist = true,
                .keep_current_directory = false}},
};

// clang-format on

inline constexpr rt::WindowRecord kWindows[] = {
    {.caption = "",
     .width = kWindowWidth,
     .height = kWindowHeight,
     .visible = true,
     .bindings = kWindowBindings,
     .units = kMainUnits},
};

inline constexpr rt::ProgramImage kProgram = {.windows = kWindows, .start_window = kMainWindow};

// A unit of the main window by its stored name, for names known only at run time; none when no
// unit is stored under that name.
constexpr std::optional<rt::UnitRef> find_unit(std::string_view name) {
  for (size_t i = 0; i < std::size(kMainUnits); ++i)
    if (kMainUnits[i].name == name) return rt::UnitRef{kMainWindow, static_cast<int>(i) + 1};
  return std::nullopt;
}

// A unit of the main window by its stored name; a name that is not stored does not compile.
consteval rt::UnitRef unit(std::string_view name) {
  if (const std::optional<rt::UnitRef> found = find_unit(name)) return *found;
  throw std::logic_error("no unit of that name in the layout table");
}

// The stored record of a unit of the main window.
constexpr const rt::UnitRecord& record_of(rt::UnitRef unit) { return kMainUnits[static_cast<size_t>(unit.unit - 1)]; }

inline constexpr rt::UnitRef kMainWindowUnit = {kMainWindow, 0};

}  // namespace layout
