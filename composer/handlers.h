#pragma once
// The program's routines: the start routine, its two hooks and the event handlers.

#include "runtime/value.h"

int start_program();
void start_hook();
void exit_hook();

void on_main_window_created();
void copy_texts_to_card();
void on_save_clicked();
void on_file_dropped(rt::Text& dropped_files);
void on_import_avatar_clicked();
void on_fetch_avatar_clicked();
void on_tick_slider_moved();
void on_shop_slider_moved();
void on_toggle_ornament_clicked();
void on_refresh_clicked();

// The avatar request's fixed parts, around the typed account number.
const rt::Text& avatar_url_prefix();
const rt::Text& avatar_url_suffix();
