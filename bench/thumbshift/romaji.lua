-- Prints the library's romaji of each kana, "KANA<TAB>ROMAJI" a line, for
-- the bench to read the romaji keys sent back as kana.
require("tolvane")
for kana, spelled in pairs(require("tolvane.kana").romaji) do print(kana .. "\t" .. spelled) end
os.exit(0)
