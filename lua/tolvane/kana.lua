-- Kana for thumb-shift input: the NICOLA layout, the romaji that a Japanese
-- IME composes into each kana, and the sending of a kana as those keys.
--
-- The romaji table is the one every Japanese IME takes by default (MS-IME,
-- Google's, ATOK): the shortest spelling of each kana, in kunrei form where
-- there is a choice.
--   し si  ち ti  つ tu  ふ hu  じ zi  ぢ di  づ du  を wo  ん nn  ゔ vu
--   small kana with l: ぁ la  ぃ li  ぅ lu  ぇ le  ぉ lo  ゃ lya  ゅ lyu  ょ lyo  っ ltu  ゎ lwa
--   marks: ー -  、 ,  。 .  ・ /
-- ん is always nn, so that it never waits for the next kana; every spelling
-- is complete, so no kana changes the one before it.
--   ， and ． go out as , and . too: the IME's punctuation setting (句読点)
--   makes them 、。 by default, ，． when it is set so.
--   ゛ and ゜ after a kana that has a voiced (semi-voiced) form erase it and
--   send that form (か゛ is が); after anything else they go out as the mark
--   itself, a character.

local send = require("tolvane.send")
local text = require("tolvane.text")

local kana = {}

-- The NICOLA layout on a Japanese keyboard (日本語入力コンソーシアム's NICOLA
-- 規格書 with its 2018 erratum): key = {alone, with the left thumb, with the
-- right thumb}; false where the standard defines nothing.
kana.nicola = {
  q = {"。", "ぁ", false},
  w = {"か", "え", "が"},
  e = {"た", "り", "だ"},
  r = {"こ", "ゃ", "ご"},
  t = {"さ", "れ", "ざ"},
  y = {"ら", "ぱ", "よ"},
  u = {"ち", "ぢ", "に"},
  i = {"く", "ぐ", "る"},
  o = {"つ", "づ", "ま"},
  p = {"，", "ぴ", "ぇ"},
  at = {"、", false, false},
  lbracket = {"゛", "゜", "゜"},
  a = {"う", "を", "ゔ"},
  s = {"し", "あ", "じ"},
  d = {"て", "な", "で"},
  f = {"け", "ゅ", "げ"},
  g = {"せ", "も", "ぜ"},
  h = {"は", "ば", "み"},
  j = {"と", "ど", "お"},
  k = {"き", "ぎ", "の"},
  l = {"い", "ぽ", "ょ"},
  semicolon = {"ん", false, "っ"},
  z = {"．", "ぅ", false},
  x = {"ひ", "ー", "び"},
  c = {"す", "ろ", "ず"},
  v = {"ふ", "や", "ぶ"},
  b = {"へ", "ぃ", "べ"},
  n = {"め", "ぷ", "ぬ"},
  m = {"そ", "ぞ", "ゆ"},
  comma = {"ね", "ぺ", "む"},
  period = {"ほ", "ぼ", "わ"},
  slash = {"・", false, "ぉ"},
}

-- Each kana's romaji, built from its row's consonant and the five vowels.
local romaji = {}
local vowels = {"a", "i", "u", "e", "o"}
local rows = {
  {"", "あいうえお"}, {"k", "かきくけこ"}, {"g", "がぎぐげご"}, {"s", "さしすせそ"}, {"z", "ざじずぜぞ"},
  {"t", "たちつてと"}, {"d", "だぢづでど"}, {"n", "なにぬねの"}, {"h", "はひふへほ"}, {"b", "ばびぶべぼ"},
  {"p", "ぱぴぷぺぽ"}, {"m", "まみむめも"}, {"r", "らりるれろ"}, {"l", "ぁぃぅぇぉ"},
}
for _, row in ipairs(rows) do
  local i = 0
  for char in row[2]:gmatch("[\224-\239][\128-\191][\128-\191]") do
    i = i + 1
    romaji[char] = row[1] .. vowels[i]
  end
end
local others = {
  ["や"] = "ya", ["ゆ"] = "yu", ["よ"] = "yo", ["わ"] = "wa", ["を"] = "wo", ["ん"] = "nn", ["ゔ"] = "vu",
  ["ゃ"] = "lya", ["ゅ"] = "lyu", ["ょ"] = "lyo", ["っ"] = "ltu", ["ゎ"] = "lwa",
  ["ー"] = "-", ["、"] = ",", ["。"] = ".", ["・"] = "/", ["，"] = ",", ["．"] = ".",
}
for char, spelled in pairs(others) do romaji[char] = spelled end
kana.romaji = romaji

-- The key of each character of a spelling.
local keyOf = {["-"] = "minus", [","] = "comma", ["."] = "period", ["/"] = "slash"}
for c in ("abcdefghijklmnopqrstuvwxyz"):gmatch(".") do keyOf[c] = c end

-- The voiced and semi-voiced form of a kana, by the mark that makes it.
local voiced = {["゛"] = {}, ["゜"] = {}}
local function pairUp(mark, plain, marked)
  local list = {}
  for char in plain:gmatch("[\224-\239][\128-\191][\128-\191]") do list[#list + 1] = char end
  local i = 0
  for char in marked:gmatch("[\224-\239][\128-\191][\128-\191]") do
    i = i + 1
    voiced[mark][list[i]] = char
  end
end
pairUp("゛", "かきくけこさしすせそたちつてとはひふへほう", "がぎぐげござじずぜぞだぢづでどばびぶべぼゔ")
pairUp("゜", "はひふへほ", "ぱぴぷぺぽ")

---The kana that a mark makes of the kana before it, or nil.
function kana.voice(before, mark)
  return voiced[mark] and before and voiced[mark][before]
end

local function tapSpelling(spelled)
  for c in spelled:gmatch(".") do send.tap(keyOf[c]) end
end

local last  -- the kana last sent, while a mark may still voice it

---Sends a kana as the keys of its romaji; a mark (゛ ゜) after a kana it
---voices erases that kana and sends the voiced one. A character the table
---has no spelling for goes out as itself.
function kana.send(char)
  local marked = kana.voice(last, char)
  if marked then
    send.tap("backspace")
    char = marked
  end
  local spelled = romaji[char]
  if spelled then tapSpelling(spelled) else text.type(char) end
  last = spelled and char or nil
end

---Forgets the kana last sent: a key of another kind came between.
function kana.forget() last = nil end

return kana
