/*
 * Keeps two constant name tables and a working copy of each, and hands out names from the copies
 * by a shared running index. No random draw happens when a name is asked for: the randomness comes
 * from ShuffleList, which reorders the copies in place, and without it names come in the order
 * written below. Both getters go through Next, which reads the entry, moves the index on and wraps
 * it at the end of the table it was given. Since the tables differ in length, Next also has to
 * accept an index left behind by the other table.
 */
#include "game/tools/RandomAINameManager.h"

#include "game/tools/ListExtensions.h"
#include "platform/engine/Random.h"

// clang-format off
// Invented player-style handles: Latin letters, Chinese, Japanese kana and
// Korean hangul.
const std::vector<std::string> RandomAINameManager::NAMES{
    "白晨", "カイウ", "GromoJr", "ヨウハイ", "파솔", "Liora77", "QuoroPro", "Grora",
    "ワミテ", "마아", "KelkaGG", "雪金", "Lioo_x", "ルコタツ", "チレント",
    "BextorPro", "ミコテリ", "海龙火", "Jaxra01", "タセソレ", "マチオ",
    "金木海", "Jaxo42", "星光云", "Bexly_x", "雷玉云", "星光", "Zoria42", "Vinen99",
    "별아라", "ウリルレ", "Zorar_7", "Ruxen_7", "木川金", "SolekJr", "Bexly77",
    "鹤山海", "月川", "차빛", "Solzy42", "차솔", "바빛", "솔사파", "Zoren01",
    "Tikra", "风玉川", "光星", "Solia_7", "Groar77", "ヘヤエル", "자카민", "Ruxnn77",
    "火龙", "鹤虎", "ミノオマ", "빛나윤", "火晨月", "ホホホク", "별하마",
    "ZorlyPro", "Quorus99", "ワヨワ", "ヨオネフ", "Ruxek_x", "다윤나", "石鹤龙",
    "アマエ", "山云", "카나빛", "진빛가", "HuxlyGG", "アニノ", "민자파",
    "ロラノ", "トルソカ", "龙石青", "HuxbitGG", "雪川风", "JaxmoPro", "DrulyGG",
    "ワヘハト", "나하", "白影石", "光风", "玉龙星", "ヒヌノ", "Quorra_x",
    "BexnnJr", "Tamo42", "金鹤", "준민", "オラコ", "クネソミ", "龙星金", "Huxar_7",
    "石木", "雪星", "林虎龙", "Liora99", "Pimia99", "Kelmo_7", "Kelo_7", "Huxra_x",
    "Solzy01", "Groix42", "WexlyGG", "Tiktor77", "雷月", "Kelka", "Wexbit_x", "Yanmo77",
    "카윤", "Gronn_7", "ヨカコ", "月星", "윤차", "YannnJr", "Nolzy_x", "光夜",
    "Jaxix_7", "타아빛", "オムモカ", "Yanbit42", "川玉", "진타마", "夜山",
    "ウムル", "青火玉", "チネオハ", "윤아", "나가사", "石影玉", "하파",
    "Solus99", "Ruxra77", "Tamia", "서민하", "Drura77", "TikkaJr", "Ruxo_x", "파자",
    "하차가", "金影", "风石", "Ruxen", "카아", "FenkaPro", "光虎", "ハイサア",
    "トカマ", "Druo99", "Yannn", "Ruxar42", "Yannn_x", "Druia42", "龙海", "VinraGG",
    "TamiaGG", "윤아별", "ZoroGG", "玉晨", "하준", "카차차", "光风夜", "Drura_7",
    "Gromo_x", "Zoren_7", "ムナスネ", "Vinnn01", "WexixGG", "Noltor", "石星月", "Jaxar77",
    "파파", "Vinar_7", "タムア", "Ruxzy01", "자아", "Bexen", "별현마", "LiokaGG",
    "Zoro77", "빛솔", "Wexia99", "WexiaJr", "トセヌ", "마마", "자진사", "현가",
    "아다", "海雪光", "イルハヤ", "ルネキ", "MavusJr", "TikiaPro", "Kelzy42",
    "GrokaJr", "Huxka77", "ネケラル", "Tamek_7", "ツワキン", "云晨", "다사",
    "민준", "Fenix99", "ツノセセ", "다나", "마민자", "Jaxtor_7", "다자", "Drubit99",
    "Nolzy_7", "Druus42", "Yanix77", "KelbitGG", "雷云", "Fenen01", "エツキエ", "Yanra01",
    "山光山", "Pimen01", "Mavar01", "风川林", "준라라", "风雷川", "HuxiaJr",
    "Solra_7", "マツム", "Ruxia01", "Pimbit42", "光雷", "QuoriaJr", "Nolek_x",
    "ンムケメ", "ミチア", "Tambit42", "NollyPro", "影雷", "Nolo77", "FentorGG",
    "晨虎", "라바민", "ハクスア", "Solo99", "ルモワ", "BexenGG", "Nolia42",
    "Yanly_7", "クニアナ", "Vinra99", "Yantor01", "テホオ", "Tiko_x", "チカコ",
    "Druia99",
};

// Invented handles in printable ASCII only.
const std::vector<std::string> RandomAINameManager::RESTRICTED_NAMES{
    "Huxly.MAV", "Feno770", "LioarFEN", "Vinek-330", "Jaxmo-", "Lioix76", "Groka-947",
    "Liora!789", "Pimnn-683", "Wexen.1", "Huxra-", "Huxek!WEX", "Yanen", "Fenek_519",
    "Wexnn!178", "Jaxen.", "Drunn-", "Kelly.MAV", "Huxix-TAM", "Huxnn!BEX", "Huxmo!", "Mavtor-",
    "Quoren!", "Bexek_RUX", "Tamtor532", "Yanar-364", "Nolzy_857", "Wexus_", "Noltor!97",
    "Yanly.MAV", "Liora!587", "Ruxek!", "Grous_", "Quornn-TAM", "Tamnn_LIO", "Quoren.363",
    "Nolbit!", "Tiko.LIO", "Ruxtor!701", "Ruxly", "Pimix-205", "Zorek_", "Fenix!", "Nolen.WEX",
    "Yantor-", "Liotor.695", "Bexra-570", "Liomo!278", "Huxra758", "Jaxo!402", "Huxix!YAN",
    "Bexnn.394", "NolarVIN", "Jaxo!DRU", "Quortor_VIN", "Kelus-", "Bexzy_446", "Jaxzy.22",
    "Zorra-NOL", "Huxzy!438", "Jaxo-", "Druar_", "Drutor.", "Zortor-250", "Huxus_LIO",
    "Tamtor_906", "QuoriaTAM", "Grous-NOL", "Solia_148", "Keltor!", "Nolar_483", "Kelly",
    "Lious-695", "Vinnn530", "Fenra_FEN", "Bextor", "Tambit.", "Huxus_105", "Wexen_45",
    "Pimix-YAN", "Lioek_PIM", "Tikra_", "Tambit_JAX", "Groen.MAV", "Druen-", "Quorek482",
    "Bexra!TAM", "Kelra.TAM", "Ruxnn.SOL", "HuxixZOR", "Grora.", "Wexus111", "Grora841",
    "Vinus-", "Lious.", "KelenVIN", "Tamek!", "Pimzy_", "Jaxus.", "Lioo.909", "Yanen!93",
    "Huxka!", "Fenbit_", "Yanzy_NOL", "Tamen-", "Fenly.389", "Yano.", "Yanly98", "Ruxtor.",
    "Pimix-299", "DruenYAN", "Lioen!", "Tikar_KEL", "Zorar209", "Lious!", "Liozy.", "Pimly660",
    "DrutorQUOR", "Zorek!", "Bexia!355", "Huxbit258", "Yanka.ZOR", "Kelmo399", "Tamia.ZOR",
    "Ruxzy!640", "Lioka444", "Tikia.VIN", "Zorus-479", "Yanzy!489", "Kelo!", "Lioo!DRU",
    "Gromo-KEL", "KelarYAN", "Bextor.111", "Nolzy-YAN", "Tikek-KEL", "Bexly633", "Nolus-196",
    "Huxtor!KEL", "Solek-740", "Huxix-839", "Pimus_BEX", "Jaxnn!", "Quorka.", "Zorbit.TIK",
    "Lioen_QUOR", "Liora.", "Liozy-", "Mavmo.", "Tikra68", "Tikka-445", "Ruxo_YAN", "Quoria15",
    "Solia!", "Tamen-MAV", "Mavly-659", "Vinek!546", "Fenly.", "DruzyDRU", "VinzyTIK",
    "RuxnnMAV", "Quoren_JAX", "Nolra-KEL", "Fenly-WEX", "Tikix-GRO", "Mavtor!621", "Quorar47",
    "Huxra.929", "Solek-", "Zorbit", "Mavar377", "Tikia_NOL", "Gronn_", "Bexix-RUX", "Quoren452",
    "Bexbit_", "Vinmo_DRU", "Yano!566", "Keltor!BEX", "Jaxia_112", "Bexar608", "Nolbit867",
    "Tamus-", "Ruxek", "Jaxix-115", "Bexar.442", "Bexbit.", "Tambit.KEL", "Yanzy.", "Bexo!892",
    "Ruxly_724", "PimraFEN", "Solo.", "Nolia_", "Kelek_", "Druo_GRO", "Pimix!", "Nolia338",
    "Tamo.RUX", "Bextor.", "Groka", "Kelzy!904", "Wexly_JAX", "Maven-96", "Grora_150",
    "Tikka!HUX", "Jaxek!", "Zorra.VIN", "Fennn_", "Pimra383", "Wexix", "Mavix.993", "Tamo_892",
    "Vinly35", "Quorly-269", "Jaxen-682", "Quorek-MAV", "Drura!568", "Groar.", "Zortor!859",
    "JaxkaYAN", "Tamtor!LIO", "Druek!73", "Kelix886", "Jaxmo.590", "Kelia.RUX", "Fentor.PIM",
    "Drumo", "Tamo.591", "Ruxtor_190", "Mavra_TIK", "Quormo", "Jaxus_", "Nolzy-344", "Vinek568",
    "Zornn", "SoliaHUX", "Lioka!727", "Yanix-FEN", "LiousLIO", "LioekLIO", "GrolyVIN",
    "Tikra.YAN", "Fennn-189", "Nolka_BEX", "Zorbit-", "Nolia-", "Quorbit!577", "Keltor-",
    "MavbitSOL", "Kelly.", "Kelus.566", "Drumo.", "Huxia-", "Mavra-457", "Fenen-MAV", "Bexen",
    "VinkaTIK", "Quortor!", "Druek!GRO", "Ruxia-BEX", "Wexbit", "Tamar.RUX", "TikixMAV",
    "TiklyJAX", "Pimmo.", "Pimar_", "Yanra!405", "Mavly!", "Drumo!515", "Bexra_",
};
// clang-format on

std::vector<std::string> RandomAINameManager::m_nameList = NAMES;
// Like m_nameList, this is a working copy of a constant table. Objects in one source file are
// initialised in the order they are defined, so the two lists have to stay below NAMES and
// RESTRICTED_NAMES; placed above them, they would copy vectors that are not yet built.
std::vector<std::string> RandomAINameManager::m_nameListRestricted = RESTRICTED_NAMES;

// Undoes earlier shuffles by copying the constant tables over the working lists. The random
// generator is left as it is, so an order that must repeat also needs a positive seed in the next
// ShuffleList.
void RandomAINameManager::ResetTables() {
    m_nameList = NAMES;
    m_nameListRestricted = RESTRICTED_NAMES;
    // The index goes back together with the lists, so the next name from either getter is the
    // first entry of its table.
    m_currentIndex = 0;
}

// Each shuffle starts from the order the lists hold at that moment, so the result depends on that
// order as well as on the seed. Calling ResetTables first gives a known starting order. The shared
// index is not moved: if it stood at 10, the next name is entry 10 of the new order, which may be
// one already handed out before the shuffle.
void RandomAINameManager::ShuffleList(int newSeed) {
    // Zero or a negative seed leaves the generator in its current state, so the shuffle then
    // continues from whatever was drawn before.
    if (newSeed > 0) Engine::Random::InitState(static_cast<std::uint32_t>(newSeed));
    // The order of these two calls matters for a given seed: the second shuffle runs on the
    // generator as the first one left it, so swapping them would change both results.
    ListExtensions::Shuffle(m_nameList);
    ListExtensions::Shuffle(m_nameListRestricted);
}

// Takes the table as a parameter but the position from m_currentIndex, which is how the two lists
// come to share one sequence of positions.
std::string RandomAINameManager::Next(const std::vector<std::string>& table) {
    // An empty table gives an empty name and leaves the index alone; the reads below need at least
    // one entry.
    if (table.empty()) return std::string();
    const auto size = static_cast<std::int32_t>(table.size());
    // The index may come from the longer table. With 260 left by the restricted list of 271, a
    // call for the list of 255 starts again at 0 and leaves 1 behind.
    if (m_currentIndex < 0 || m_currentIndex >= size) m_currentIndex = 0;
    // The name is copied out before the index moves, so a later shuffle cannot change what the
    // caller holds.
    std::string name = table[static_cast<std::size_t>(m_currentIndex)];
    ++m_currentIndex;
    // Wrapping here as well keeps the stored index within the table just used: after entry 254 of
    // 255 it reads 0, not 255, and a restricted call that follows takes its first entry.
    if (m_currentIndex >= size) m_currentIndex = 0;
    return name;
}

// Two calls in a row skip nothing, but a restricted call between them uses up one position, so the
// entry at that position is passed over here.
std::string RandomAINameManager::GetRandomName() {
    return Next(m_nameList);
}

std::string RandomAINameManager::GetRandomNameRestricted() {
    return Next(m_nameListRestricted);
}
