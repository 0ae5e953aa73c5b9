// The setup's own texts that more than one place needs: the setup shows
// them, and the disc checker quotes them to tell an engineer what a player
// would see. One copy, so that a quoted text is always the one shown.
#pragma once

inline constexpr char kSetupCaptionFormat[] = "%s 修正セットアップ"; // with GameTitle
inline constexpr char kConfigErrorCaption[] = "INSTCMMN";

// The loader's boxes.
inline constexpr char kConfigKeyMissingFormat[] = "SETUP.INI : %s キーが存在しません";
inline constexpr char kConfigKeyErrorFormat[] = "SETUP.INI : %s エラー";
inline constexpr char kConfigSetupBmpsError[] = "SETUP.INI : SetupBmps エラー";
inline constexpr char kConfigInstallSelectOver[] = "SETUP.INI : InstallSelect オーバー";
inline constexpr char kConfigShortcutsOver[] = "SETUP.INI : Shortcuts オーバー";
inline constexpr char kDefaultDXMessage[] = "ＤｉｒｅｃｔＸをインストールする";
inline constexpr char kDefaultSelectSetupMessage[] = "インストール方法を選択して下さい";

// The destination page's refusals.
inline constexpr char kInvalidPathText[] = "指定されたパスが無効です。";
inline constexpr char kInvalidDriveText[] = "指定されたドライブが無効です。";
inline constexpr char kDiskFullText[] = "ディスク容量が足りません";

// The install step's boxes.
inline constexpr char kCopyFailedFormat[] = "SETUP.INI : InstallFiles%i : \"%s\" のコピーに失敗しました";
inline constexpr char kGameExplorerSkippedText[] = "ゲームエクスプローラへの登録に失敗したので処理をスキップします";
inline constexpr char kWriteFailedText[] = "ファイルの書き込みに失敗しました";
inline constexpr char kShortcutsFailedText[] = "ショートカットの登録に失敗しました";

// The steps after the wizard that need the main disc, skipped when the
// player cancels its prompt (with GameTitle; the follow-up's with its
// command as well).
inline constexpr char kDirectXSkippedFormat[] =
    "「%s」ディスク 0 が入っていないため、DirectX のセットアップを行いませんでした";
inline constexpr char kFollowUpSkippedFormat[] = "「%s」ディスク 0 が入っていないため、%s を起動しませんでした";
