#include "sample_data.h"

#include <string.h>

namespace {

// Deterministic generator (SplitMix64), so that every run measures the same
// bytes.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 to bound - 1.
    size_t below(size_t bound) { return size_t(next() % bound); }

  private:
    uint64_t state_;
};

// Shift-JIS (code page 932) words and particles; several have 0x5C as a
// trail byte, as real text does.
const char* const kWords[] = {
    "\x83\x51\x81\x5b\x83\x80",                         // ゲーム
    "\x83\x5a\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76", // セットアップ
    "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b", // インストール
    "\x83\x74\x83\x40\x83\x43\x83\x8b",                 // ファイル
    "\x90\xdd\x92\xe8",                                 // 設定
    "\x95\xdb\x91\xb6",                                 // 保存
    "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd",                 // 読み込み
    "\x8f\x49\x97\xb9",                                 // 終了
    "\x8a\x4a\x8e\x6e",                                 // 開始
    "\x91\x49\x91\xf0",                                 // 選択
    "\x83\x4c\x83\x83\x83\x89\x83\x4e\x83\x5e\x81\x5b", // キャラクター
    "\x96\x82\x96\x40",                                 // 魔法
    "\x97\x45\x8e\xd2",                                 // 勇者
    "\x90\xa2\x8a\x45",                                 // 世界
    "\x95\xa8\x8c\xea",                                 // 物語
    "\x96\x60\x8c\xaf",                                 // 冒険
    "\x8f\xe9",                                         // 城
    "\x90\x58",                                         // 森
    "\x91\xba",                                         // 村
    "\x89\xa4\x97\x6c",                                 // 王様
    "\x95\x50",                                         // 姫
    "\x8c\x95",                                         // 剣
    "\x8f\x82",                                         // 盾
    "\x95\xf3\x94\xa0",                                 // 宝箱
    "\x94\xe0",                                         // 扉
    "\x8c\xae",                                         // 鍵
    "\x95\x5c\x8e\xa6",                                 // 表示
    "\x83\x5c\x83\x74\x83\x67",                         // ソフト
    "\x94\x5c\x97\xcd",                                 // 能力
    "\x97\x5c\x92\xe8",                                 // 予定
    "\x8b\x40\x94\x5c",                                 // 機能
    "\x90\xed\x93\xac",                                 // 戦闘
    "\x8c\x6f\x8c\xb1\x92\x6c",                         // 経験値
    "\x83\x8c\x83\x78\x83\x8b",                         // レベル
    "\x91\x95\x94\xf5",                                 // 装備
    "\x93\xb9\x8b\xef",                                 // 道具
    "\x89\xf1\x95\x9c",                                 // 回復
    "\x8d\x55\x8c\x82",                                 // 攻撃
    "\x96\x68\x8c\xe4",                                 // 防御
    "\x92\x87\x8a\xd4",                                 // 仲間
    "\x93\x47",                                         // 敵
    "\x93\xb4\x8c\x41",                                 // 洞窟
    "\x8a\x43",                                         // 海
    "\x8b\xf3",                                         // 空
    "\x8a\x58",                                         // 街
    "\x8f\x68\x89\xae",                                 // 宿屋
    "\x95\x90\x8a\xed\x89\xae",                         // 武器屋
    "\x92\x6e\x90\x7d",                                 // 地図
    "\x8e\xe8\x8e\x86",                                 // 手紙
    "\x94\xe9\x96\xa7",                                 // 秘密
    "\x96\xf1\x91\xa9",                                 // 約束
    "\x8b\x4c\x89\xaf",                                 // 記憶
    "\x8e\x9e\x8a\xd4",                                 // 時間
    "\x8d\xa1\x93\xfa",                                 // 今日
    "\x96\xbe\x93\xfa",                                 // 明日
    "\x8d\xf0\x93\xfa",                                 // 昨日
    "\x8f\xad\x8f\x97",                                 // 少女
    "\x8f\xad\x94\x4e",                                 // 少年
    "\x90\xe6\x90\xb6",                                 // 先生
    "\x8a\x77\x8d\x5a",                                 // 学校
    "\x8b\xb3\x8e\xba",                                 // 教室
    "\x95\xfa\x89\xdb\x8c\xe3",                         // 放課後
    "\x89\xae\x8f\xe3",                                 // 屋上
    "\x97\x5b\x8f\xc4\x82\xaf",                         // 夕焼け
    "\x8d\xf7",                                         // 桜
    "\x89\x4a",                                         // 雨
    "\x90\xe1",                                         // 雪
    "\x90\xaf",                                         // 星
    "\x8c\x8e",                                         // 月
    "\x91\xbe\x97\x7a",                                 // 太陽
    "\x90\x53",                                         // 心
    "\x90\xba",                                         // 声
    "\x96\xb2",                                         // 夢
    "\x8c\xf5",                                         // 光
    "\x88\xc5",                                         // 闇
    "\x89\xb9\x8a\x79",                                 // 音楽
    "\x89\xe6\x96\xca",                                 // 画面
    "\x83\x7b\x83\x5e\x83\x93",                         // ボタン
    "\x8d\xb6",                                         // 左
    "\x89\x45",                                         // 右
    "\x8f\xe3",                                         // 上
    "\x89\xba",                                         // 下
    "\x90\x69\x82\xde",                                 // 進む
    "\x96\xdf\x82\xe9",                                 // 戻る
    "\x98\x62\x82\xb7",                                 // 話す
    "\x92\xb2\x82\xd7\x82\xe9",                         // 調べる
    "\x8e\x67\x82\xa4",                                 // 使う
    "\x8c\xa9\x82\xe9",                                 // 見る
    "\x91\x96\x82\xe9",                                 // 走る
    "\x91\xd2\x82\xc2",                                 // 待つ
    "\x8d\x6c\x82\xa6\x82\xe9",                         // 考える
    "\x8e\x76\x82\xa2\x8f\x6f\x82\xb7",                 // 思い出す
    "\x93\xcd\x82\xaf\x82\xe9",                         // 届ける
    "\x8e\xe7\x82\xe9",                                 // 守る
    "\x90\x4d\x82\xb6\x82\xe9",                         // 信じる
    "\x91\xe5\x90\xd8\x82\xc8",                         // 大切な
    "\x95\x73\x8e\x76\x8b\x63\x82\xc8",                 // 不思議な
    "\x90\xc3\x82\xa9\x82\xc8",                         // 静かな
    "\x90\x56\x82\xb5\x82\xa2",                         // 新しい
    "\x8c\xc3\x82\xa2",                                 // 古い
    "\x8b\xad\x82\xa2",                                 // 強い
    "\x97\x44\x82\xb5\x82\xa2",                         // 優しい
    "\x94\xdf\x82\xb5\x82\xa2",                         // 悲しい
    "\x8a\xf0\x82\xb5\x82\xa2",                         // 嬉しい
};

const char* const kParticles[] = {
    "\x82\xcd",         // は
    "\x82\xaa",         // が
    "\x82\xf0",         // を
    "\x82\xc9",         // に
    "\x82\xcc",         // の
    "\x82\xc5",         // で
    "\x82\xc6",         // と
    "\x82\xe0",         // も
    "\x82\xd6",         // へ
    "\x82\xa9\x82\xe7", // から
    "\x82\xdc\x82\xc5", // まで
};

const char kComma[] = "\x81\x41";      // 、
const char kFullStop[] = "\x81\x42";   // 。
const char kOpenQuote[] = "\x81\x75";  // 「
const char kCloseQuote[] = "\x81\x76"; // 」
const char kLineBreak[] = "\r\n";

void append(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + strlen(text));
}

template <size_t N> const char* pick(Random& random, const char* const (&table)[N]) {
    return table[random.below(N)];
}

void appendLittleEndian(std::vector<uint8_t>& out, uint32_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A table of fixed-size records with slowly changing fields.
void appendRecords(std::vector<uint8_t>& out, Random& random) {
    static const char* const kNames[] = {"slime", "goblin", "knight", "dragon", "potion",
                                         "ether", "sword",  "shield", "door",   "chest"};
    size_t count = 16 + random.below(64);
    uint32_t id = uint32_t(random.below(1000));
    int32_t x = int32_t(random.below(640)), y = int32_t(random.below(480));
    for (size_t i = 0; i < count; ++i) {
        appendLittleEndian(out, id++, 4);
        x += int32_t(random.below(9)) - 4;
        y += int32_t(random.below(9)) - 4;
        appendLittleEndian(out, uint32_t(x), 2);
        appendLittleEndian(out, uint32_t(y), 2);
        out.push_back(uint8_t(1u << random.below(4)));
        out.push_back(0);
        appendLittleEndian(out, uint32_t(random.below(100)) * 10, 2);
        char name[12] = {};
        strncpy(name, kNames[random.below(10)], sizeof name - 1);
        out.insert(out.end(), name, name + sizeof name);
    }
}

// 16-bit samples of a tone with noise: little redundancy.
void appendSamples(std::vector<uint8_t>& out, Random& random) {
    size_t count = 512 + random.below(2048);
    int32_t phase = 0, step = 40 + int32_t(random.below(400));
    for (size_t i = 0; i < count; ++i) {
        phase = (phase + step) & 4095;
        int32_t triangle = phase < 2048 ? phase - 1024 : 3072 - phase;
        int32_t sample = triangle * 12 + int32_t(random.below(257)) - 128;
        appendLittleEndian(out, uint32_t(sample), 2);
    }
}

// 8-bit tiles of 16 x 16 palette indices: runs, repeated rows and reused
// tiles.
void appendTiles(std::vector<uint8_t>& out, Random& random, std::vector<uint8_t>& lastTile) {
    size_t count = 4 + random.below(12);
    for (size_t t = 0; t < count; ++t) {
        if (!lastTile.empty() && random.below(3) == 0) {
            out.insert(out.end(), lastTile.begin(), lastTile.end());
            continue;
        }
        std::vector<uint8_t> tile;
        uint8_t base = uint8_t(random.below(240));
        for (int row = 0; row < 16; ++row) {
            if (row > 0 && random.below(2) == 0) {
                tile.insert(tile.end(), tile.end() - 16, tile.end());
                continue;
            }
            uint8_t colour = uint8_t(base + random.below(16));
            for (int col = 0; col < 16; ++col) {
                if (random.below(4) == 0) colour = uint8_t(base + random.below(16));
                tile.push_back(colour);
            }
        }
        out.insert(out.end(), tile.begin(), tile.end());
        lastTile = tile;
    }
}

} // namespace

std::vector<uint8_t> makeJapaneseText(size_t size, uint64_t seed) {
    Random random(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 64);
    while (out.size() < size) {
        bool quoted = random.below(4) == 0;
        if (quoted) append(out, kOpenQuote);
        size_t clauses = 1 + random.below(3);
        for (size_t c = 0; c < clauses; ++c) {
            size_t phrases = 1 + random.below(3);
            for (size_t p = 0; p < phrases; ++p) {
                append(out, pick(random, kWords));
                append(out, pick(random, kParticles));
            }
            append(out, pick(random, kWords));
            append(out, c + 1 < clauses ? kComma : kFullStop);
        }
        if (quoted) append(out, kCloseQuote);
        if (random.below(3) == 0) append(out, kLineBreak);
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> makeGameData(size_t size, uint64_t seed) {
    Random random(seed);
    std::vector<uint8_t> out;
    std::vector<uint8_t> lastTile;
    out.reserve(size + 65536);
    while (out.size() < size) {
        switch (random.below(3)) {
        case 0: appendRecords(out, random); break;
        case 1: appendSamples(out, random); break;
        default: appendTiles(out, random, lastTile); break;
        }
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> makeRepetitiveData(size_t size, uint64_t seed) {
    Random random(seed);
    static const char* const kLines[] = {"[UPDATE]\r\n", "OverwriteOnly=1\r\n", "UpdateFile00=data\\script.dat\r\n",
                                         "UpdateFile01=1,data\\voice.pak\r\n", "; generated file, do not edit\r\n"};
    std::vector<uint8_t> out;
    out.reserve(size + 4096);
    while (out.size() < size) {
        switch (random.below(4)) {
        case 0: // a run of one byte
            out.insert(out.end(), 64 + random.below(2048), uint8_t(random.below(4) * 0x55));
            break;
        case 1: { // a short period
            size_t period = 2 + random.below(2);
            uint8_t pattern[3] = {uint8_t(random.next()), uint8_t(random.next()), uint8_t(random.next())};
            size_t length = 128 + random.below(1024);
            for (size_t i = 0; i < length; ++i) out.push_back(pattern[i % period]);
            break;
        }
        default: { // the same few lines again and again
            size_t lines = 8 + random.below(32);
            for (size_t i = 0; i < lines; ++i) append(out, kLines[random.below(5)]);
            break;
        }
        }
    }
    out.resize(size);
    return out;
}
