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

// The command line's refusals.
inline constexpr char kCommandLineCharacterError[] = "コマンドラインオプションエラー(1)";
inline constexpr char kCommandLineOptionError[] = "コマンドラインオプションエラー(2)";
inline constexpr char kCommandLineSelfDeleteError[] = "コマンドラインオプションエラー(/d)";

// The start: the disc prompt (with the edition's title), the run's end.
inline constexpr char kInsertGameDiscFormat[] = "DVD-ROMドライブに「%s」ゲームディスクを入れて下さい";
inline constexpr char kInstallationStoppedText[] = "インストールが中断されました";
inline constexpr char kRestartWindowsPrompt[] = "Windows を再起動しますか？";

// The one box the setup writes in UTF-16: under a code page other than 932
// an ANSI box could not show its own Japanese line.
inline constexpr wchar_t kJapaneseLocaleNeeded[] =
    L"このセットアップを実行するには、日本語のシステム ロケールが必要です。"
    L"コントロール パネルの「地域」の「管理」タブの「システム ロケールの変更」で"
    L"「日本語 (日本)」を選び、Windows を再起動してから、もう一度実行して下さい。\n\n"
    L"This setup needs the Japanese system locale. Choose Japanese (Japan) under "
    L"Settings > Time & language > Language & region > Administrative language settings > "
    L"Change system locale\u2026, restart Windows and run the setup again.";
inline constexpr wchar_t kJapaneseLocaleCaption[] = L"SETUP";

// The wizard's pages: the type label (title, size), the lines of the info
// field (with GameTitle), the banner that cannot be shown (with its path).
inline constexpr char kTypeLabelFormat[] = "%s  ( 約 %s )";
inline constexpr char kInstallStartsFormat[] = "「%s」のインストールを開始します";
inline constexpr char kDestinationPrompt[] = "インストール先を指定して下さい";
inline constexpr char kBannerLoadFailedFormat[] = "Can't load \"%s\"";
// The size measurement: an item missing from the disc (type, item path).
inline constexpr char kItemNotFoundFormat[] = "SETUP.INI : InstallFiles%i : \"%s\" ファイルが見つかりません";

// The install step's progress and prompts.
inline constexpr char kInsertDiscFormat[] = "「%s」ディスク %i を入れて下さい"; // GameTitle, disc
inline constexpr char kCopyingFormat[] = "%s をコピーしています";               // item path
inline constexpr char kInstallDoneFormat[] = "「%s」のインストールが完了しました";
inline constexpr char kFinishButtonText[] = "完了";
inline constexpr char kCheckingFreeSpaceText[] = "インストール先のディスク容量をチェックしています";
inline constexpr char kRegisteringShortcutsText[] = "スタートメニューにショートカットを登録中";
inline constexpr char kUninstallRecordFailedText[] = "レジストリに対するアンインストール情報の書き込みに失敗しました";
inline constexpr char kInstallRecordFailedText[] = "レジストリに対するインストール情報の書き込みに失敗しました";
// The name of the play task that Game Explorer shows.
inline constexpr char kPlayTaskName[] = "プレイ";

// The update's boxes: its archive, its list, a member that does not fit
// (drive, missing bytes).
inline constexpr char kUpdateArchiveMissingText[] = "UPDATE.ZR4 not found";
inline constexpr char kUpdateArchiveUnreadableText[] = "RESOURCE READ ERROR";
inline constexpr char kUpdateListMissingText[] = "UPDATE.INI not found at UPDATE.ZR4";
inline constexpr char kMemberNotFoundText[] = "Can't Find File in Resource !!";
inline constexpr char kMemberMemoryText[] = "Can't Allocate Memory !!";
inline constexpr char kMemberDiskFullFormat[] = "ディスク容量が足りません。%s ドライブに %u バイトの空き容量が必要です";

// The DirectX step's box: a prefix, then the outcome's text.
inline constexpr char kDirectXSucceededPrefix[] = "DirectX Setup Succeeded : ";
inline constexpr char kDirectXFailedPrefix[] = "DirectX Setup Failed : ";
inline constexpr char kDirectXRestartText[] = "DirectX のセットアップが成功しました。再起動して下さい。";
inline constexpr char kDirectXDoneText[] = "DirectX のセットアップが成功しました。";
inline constexpr char kDirectXWindowsUnsupportedText[] = "DirectX はこのバージョンの Windows をサポートしていません。";
inline constexpr char kDirectXSourceMissingText[] = "必要なソースファイルのうちのいずれかが見つかりませんでした。";
inline constexpr char kDirectXBadVersionText[] = "ファイルのバージョンを検証できなかったか、誤りでした。";
inline constexpr char kDirectXDiskFullText[] =
    "セットアッププログラムによるインストール中にディスク領域が足りなくなりました。";
inline constexpr char kDirectXInfMissingText[] = "必要な .inf ファイルが見つかりませんでした。";
inline constexpr char kDirectXNoWorkFolderText[] = "セットアッププログラムが作業ディレクトリが見つかりませんでした。";
inline constexpr char kDirectXInternalErrorText[] = "内部エラーが発生しました。";
inline constexpr char kDirectXUnknownSystemText[] = "サポートされていないバージョンの OS です。";
