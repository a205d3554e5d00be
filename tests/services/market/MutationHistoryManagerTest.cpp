// The store's journal of balance and item changes: records, merging, uploads and their
// answers, kills between steps, and what a reload restores.

#include "services/market/MutationHistoryManager.h"

#include "server/Requests/PartialOnlineData.h"
#include "tests/services/market/MarketTestSupport.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <ostream>
#include <set>

namespace MarketTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBMarket::MutationHistoryManager;
using ZBServer::Requests::PartialOnlineData;
using Mutation = MutationHistoryManager::Mutation;
using P = Platform::Prefs;

// Runs the journal by itself, without the store facade. A test that needs the records of an
// earlier run calls Seed before Start.
class JournalTest : public MarketFixture {
protected:
    std::unique_ptr<MutationHistoryManager> Start() {
        auto journal = std::make_unique<MutationHistoryManager>([this] { return m_now; },
                                                                [this] { return m_real; });
        // Also sends the records an earlier run left waiting, so after a Seed with records
        // Uploads()[0] exists as soon as Start returns.
        journal->Initialise();
        return journal;
    }
    // Seeds the store as an earlier run left it.
    static void Seed(int next, int acknowledged, const std::vector<Mutation>& records) {
        // The next new record gets the index next, and acknowledged is the last one the backend
        // applied. Waiting records lie between the two: next 7 and acknowledged 2 go with records
        // 3 to 6.
        P::SetInt(MutationHistoryManager::MUTATION_INDEX, next);
        P::SetInt(MutationHistoryManager::LAST_MUTATION_INDEX, acknowledged);
        for (const Mutation& m : records)
            P::SetString(MutationHistoryManager::TransactionKey(m.mutationIndex),
                         MutationHistoryManager::WriteMutation(m));
        // Saved, because tests read the file through OnDisk. A failed assertion here leaves Seed
        // and not the test that called it.
        ASSERT_TRUE(P::Save());
    }
    static Mutation Coins(int index, int amount, std::string description = "d") {
        return Mutation{
            index,  amount, "transaction", std::move(description), MutationHistoryManager::BANK,
            "coins"};
    }
    static std::vector<int> PendingIndices(const MutationHistoryManager& journal) {
        std::vector<int> out;
        for (const Mutation& m : journal.GetPendingMutations())
            out.push_back(m.mutationIndex);
        return out;
    }
    // The description the upload's first entry carries.
    static std::string SentDescription(const Call& upload) {
        // The description lies in the entry's "parameters" table and not at its top level. The two
        // texts in brackets keep an upload without entries apart from an entry without parameters.
        const JsonValue* queue = upload.request->requestData.args.Find("queue");
        if (!queue || !queue->IsList() || queue->AsList()->Empty()) return "(no entry)";
        const JsonTable* entry = (*queue->AsList())[0].AsTable();
        const JsonTable* parameters = entry ? entry->GetTable("parameters") : nullptr;
        return parameters ? std::string(parameters->GetString("description")) : "(none)";
    }
    int CurrencyUpdates() const { return m_currencyUpdates; }
    void CountCurrencyUpdates() {
        ZBMarket::MarketEvents::CurrencyUpdated.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                          [this] { ++m_currencyUpdates; });
    }

    int m_currencyUpdates = 0;
};

// ---- the stored form

TEST_F(JournalTest, RecordTextHasItsSixKeysInOrderWithoutWhiteSpace) {
    // Compared character by character, so the order of the keys is checked along with their names.
    // The object type is written as a number, 0 for BANK.
    EXPECT_EQ(MutationHistoryManager::WriteMutation(Coins(1, 10, "d1")),
              R"({"mutationIndex":1,"amount":10,"type":"transaction","description":"d1",)"
              R"("objectType":0,"objectKey":"coins"})");
    // Quotes, backslashes and control characters stay readable, and read back unchanged.
    const Mutation odd{
        7, -3, "transaction", "a \"b\" \\ c\n\x01", MutationHistoryManager::INVENTORY, "h\u00e9"};
    EXPECT_EQ(MutationHistoryManager::ReadMutation(MutationHistoryManager::WriteMutation(odd)),
              odd);
}

// An empty expected value means that the text must be refused as a whole; a missing key is not
// such a case.
struct ReadCase {
    const char* name;
    std::string text;
    std::optional<Mutation> expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadMutationTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadMutationTest, ReadsWhatItCan) {
    EXPECT_EQ(MutationHistoryManager::ReadMutation(GetParam().text), GetParam().expected);
}

// An absent object type is read as 0, which is BANK, but 5 belongs to no known type and refuses
// the record. Being readable is not enough to be restored: a record with an empty type is read
// here, while the journal drops one when it loads.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadMutationTest,
    ::testing::Values(
        ReadCase{"WhiteSpaceAndOtherOrder",
                 R"({ "objectKey" : "gems", "amount" : 5, "mutationIndex" : 3,
                      "type" : "transaction", "objectType" : 0, "description" : "x" })",
                 Mutation{3, 5, "transaction", "x", MutationHistoryManager::BANK, "gems"}},
        ReadCase{"MissingKeysAreZeroOrEmpty", R"({"amount":2})",
                 Mutation{0, 2, "", std::nullopt, MutationHistoryManager::BANK, ""}},
        ReadCase{"NotAnObject", "[1,2]", std::nullopt},
        ReadCase{"Truncated", R"({"mutationIndex":1,"amount":10,"type":"transa)", std::nullopt},
        ReadCase{"UnknownObjectType", R"({"type":"transaction","objectType":5})", std::nullopt},
        ReadCase{"EmptyText", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- recording and uploading

TEST_F(JournalTest, FirstRunSendsNothing) {
    auto journal = Start();
    // Indices start at 1, so 0 can mean that nothing has been acknowledged yet.
    EXPECT_EQ(journal->GetCurrentMutationIndex(), 1);
    EXPECT_EQ(journal->GetLastMutationIndexSent(), 0);
    EXPECT_THAT(Uploads(), IsEmpty());
}

TEST_F(JournalTest, ThreeOnlineGainsSendTheFirstAndMergeTheThirdIntoTheSecond) {
    auto journal = Start();
    // The first gain goes out at once as record 1. The second may no longer change that record and
    // becomes record 2, which waits, so the third is merged into it: 10 + 10 = 20, with the
    // descriptions joined by a semicolon. The balance counts both records, 10 + 20 = 30.
    ASSERT_TRUE(journal->DoBankTransaction("coins", 10, "d1"));
    m_now += 1000;
    ASSERT_TRUE(journal->DoBankTransaction("coins", 10, "d2"));
    m_now += 1000;
    ASSERT_TRUE(journal->DoBankTransaction("coins", 10, "d3"));
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1)));
    const auto pending = journal->GetPendingMutations();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1], Coins(2, 20, "d2;d3"));
    EXPECT_EQ(journal->GetBankMutation("coins"), 30);
    // The merge rewrites the stored record under its own key, so a reload would find 20 and not
    // 10.
    EXPECT_EQ(P::GetString(MutationHistoryManager::TransactionKey(2)),
              MutationHistoryManager::WriteMutation(Coins(2, 20, "d2;d3")));
}

TEST_F(JournalTest, ASpendIsANewRecordSentAtOnce) {
    auto journal = Start();
    journal->DoBankTransaction("coins", 10, "d1");
    journal->DoBankTransaction("coins", 10, "d2");
    // A spend is not netted against the waiting gain in record 2; it starts record 3 and raises
    // the flag. Record 1 goes out a second time because it is still unacknowledged.
    journal->DoBankTransaction("coins", -5, "spend");
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1), ElementsAre(1, 2, 3)));
    EXPECT_EQ(journal->GetPendingMutations().back(), Coins(3, -5, "spend"));
}

TEST_F(JournalTest, TenItemGainsRaiseTheFlagAtTheTenth) {
    auto journal = Start();
    journal->DoBankTransaction("coins", 1, "start");  // the first change sends at once
    ASSERT_EQ(Uploads().size(), 1u);
    for (int i = 1; i <= 9; ++i)
        journal->DoInventoryTransaction("hat", 1);
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(journal->GetInventoryMutation("hat"), 9);
    journal->DoInventoryTransaction("hat", 1);
    ASSERT_EQ(Uploads().size(), 2u);
    // Ten item records and the coin that still has no answer make 11.
    EXPECT_EQ(Indices(*Uploads()[1]).size(), 11u);
    // Inventory records never merge, and carry no description.
    EXPECT_EQ(journal->GetPendingMutations().size(), 11u);
    EXPECT_EQ(journal->GetPendingMutations().back().description, std::nullopt);
}

TEST_F(JournalTest, NothingToRecordGivesFalse) {
    auto journal = Start();
    CountCurrencyUpdates();
    // A zero amount or an empty key leaves no trace: no record, no event and no index used up, so
    // the next real change still gets index 1.
    EXPECT_FALSE(journal->DoBankTransaction("coins", 0, "none"));
    EXPECT_FALSE(journal->DoInventoryTransaction("hat", 0));
    EXPECT_FALSE(journal->DoBankTransaction("", 10, "no key"));
    EXPECT_FALSE(journal->DoInventoryTransaction("", 1));
    EXPECT_THAT(journal->GetPendingMutations(), IsEmpty());
    EXPECT_EQ(CurrencyUpdates(), 0);
    EXPECT_EQ(journal->GetCurrentMutationIndex(), 1);
}

TEST_F(JournalTest, ABankChangeWithoutDescriptionSaysNone) {
    auto journal = Start();
    journal->DoBankTransaction("coins", 5, "");
    EXPECT_EQ(journal->GetPendingMutations().at(0).description, "none");
}

TEST_F(JournalTest, OfflineChangesAreRecordedAndAnnouncedButNotSent) {
    auto journal = Start();
    CountCurrencyUpdates();
    SetOnline(false);
    EXPECT_TRUE(journal->DoBankTransaction("coins", -30, "spend"));
    // Becomes record 2: a gain is not merged into a spend. The item change after it announces no
    // currency, hence two events for three changes.
    EXPECT_TRUE(journal->DoBankTransaction("coins", 10, "gain"));
    EXPECT_TRUE(journal->DoInventoryTransaction("hat", 1));
    EXPECT_EQ(CurrencyUpdates(), 2);
    EXPECT_THAT(Uploads(), IsEmpty());
    EXPECT_EQ(journal->GetBankMutation("coins"), -20);
    // Back online, the next change that raises the flag sends them all.
    SetOnline(true);
    journal->DoBankTransaction("coins", -1, "spend");
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1, 2, 3, 4)));
}

TEST_F(JournalTest, AGainAfterASendNeverChangesTheSentRecord) {
    auto journal = Start();
    journal->DoBankTransaction("coins", 10, "g1");  // record 1, sent
    SetOnline(false);
    m_now += 2000;
    // The flag stays up when the send is not possible, which is why the next gain goes out at once
    // and takes this record with it.
    journal->DoBankTransaction("coins", -5, "spend");  // record 2, flag up, offline
    SetOnline(true);
    journal->DoBankTransaction("coins", 10, "g2");  // record 3, sent with 1 and 2
    // Merged into record 3, this gain would be deleted by the acknowledgement of 3 although the
    // backend has not seen it, and the balance would read 0 instead of 10.
    journal->DoBankTransaction("coins", 10, "g3");  // must not go into record 3
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_THAT(Indices(*Uploads()[1]), ElementsAre(1, 2, 3));
    Acknowledge(*Uploads()[1], 3);
    // Only the gain nobody has sent is left, and the balance still counts it.
    ASSERT_EQ(journal->GetPendingMutations().size(), 1u);
    EXPECT_EQ(journal->GetPendingMutations()[0], Coins(4, 10, "g3"));
    EXPECT_EQ(journal->GetBankMutation("coins"), 10);
}

TEST_F(JournalTest, AMergePast32BitsStartsANewRecord) {
    auto journal = Start();
    // This is 2'147'483'642, so adding 10 would pass the largest 32-bit amount, 2'147'483'647, by
    // 5.
    const int big = std::numeric_limits<std::int32_t>::max() - 5;
    journal->DoBankTransaction("coins", 1, "first");  // sent; the next starts a record
    journal->DoBankTransaction("coins", big, "big");
    journal->DoBankTransaction("coins", 10, "more");
    const auto pending = journal->GetPendingMutations();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[1].amount, big);
    EXPECT_EQ(pending[2].amount, 10);
    // The sum of the records, 1 + big + 10, is worked out in 64 bits; GetBankMutation then cuts it
    // to the int range.
    EXPECT_EQ(journal->CalculateMutation("coins", MutationHistoryManager::BANK),
              std::int64_t{big} + 11);
    EXPECT_EQ(journal->GetBankMutation("coins"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(JournalTest, AnOfflineGainPastItsCapIsRefused) {
    auto journal = Start();
    // The cap limits the waiting sum and not a single gain. 10 is within 15; another 10 would make
    // 20 and is refused; the spend brings the sum down to 5, and the last 10 reaches 15 exactly,
    // which is allowed. Three records remain: 10, -5 and 10.
    journal->SetMutationCap("coins", MutationHistoryManager::BANK, 15);
    SetOnline(false);
    EXPECT_TRUE(journal->DoBankTransaction("coins", 10, "a"));
    EXPECT_FALSE(journal->DoBankTransaction("coins", 10, "b"));
    EXPECT_TRUE(journal->DoBankTransaction("coins", -5, "spend"));  // spending is never refused
    EXPECT_TRUE(journal->DoBankTransaction("coins", 10, "c"));
    EXPECT_EQ(journal->GetBankMutation("coins"), 15);
    EXPECT_EQ(journal->GetPendingMutations().size(), 3u);
    SetOnline(true);  // online the backend decides
    EXPECT_TRUE(journal->DoBankTransaction("coins", 10, "d"));
}

// ---- what the backend takes

TEST_F(JournalTest, ABurstOfGainsInOneFrameNeverMergesPastTheDescriptionTheBackendTakes) {
    auto journal = Start();
    // Eleven reasons take 11 * 21 bytes and 10 separators, 241 in all, which fits into 256; a
    // twelfth would make 263. So the 16 gains split into 1, 11 and 4.
    const std::string reason = "level complete reward";  // 21 bytes
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(journal->DoBankTransaction("coins", 1, reason));
    const auto pending = journal->GetPendingMutations();
    int sum = 0;
    for (const Mutation& m : pending) {
        sum += m.amount;
        ASSERT_TRUE(m.description);
        EXPECT_LE(m.description->size(), PartialOnlineData::MAX_DESCRIPTION_LENGTH) << m.amount;
    }
    EXPECT_EQ(sum, 16);
    // 1 alone (sent at once), then as many as fit: 11 reasons and their separators, then 4.
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[1].amount, 11);
    EXPECT_EQ(pending[2].amount, 4);
    EXPECT_EQ(journal->GetBankMutation("coins"), 16);
}

struct DescriptionCase {
    const char* name;
    std::string given;
    std::string kept;
};
void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.name;
}

class DescriptionBoundTest : public JournalTest,
                             public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(DescriptionBoundTest, KeepsTheTextAsTheBackendReadsItWithinItsBound) {
    auto journal = Start();
    // A spend is sent at once, so this one change lets the test compare both copies of the text:
    // the one in the journal and the one in the upload.
    ASSERT_TRUE(journal->DoBankTransaction("coins", -1, GetParam().given));
    ASSERT_THAT(Uploads(), ::testing::SizeIs(1));
    EXPECT_EQ(journal->GetPendingMutations().at(0).description, GetParam().kept);
    EXPECT_EQ(SentDescription(*Uploads()[0]), GetParam().kept);
}

// The bound counts bytes and is 256. In the last case the 254 + 1 bytes given would fit, but with
// the replacement they make 257, so the malformed byte is dropped and 254 remain.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptionBoundTest,
    ::testing::Values(
        DescriptionCase{"ExactlyTheBound", std::string(256, 'a'), std::string(256, 'a')},
        DescriptionCase{"PastTheBound", std::string(300, 'a'), std::string(256, 'a')},
        // 86 three-byte characters are 258 bytes: the one that does not fit whole goes.
        DescriptionCase{"CutBetweenCharacters",
                        [] {
                            std::string euros;
                            for (int i = 0; i < 86; ++i)
                                euros += "\u20ac";
                            return euros;
                        }(),
                        [] {
                            // 85 * 3 = 255 bytes. One byte of the bound stays unused, because
                            // filling it would leave a broken character at the end.
                            std::string euros;
                            for (int i = 0; i < 85; ++i)
                                euros += "\u20ac";
                            return euros;
                        }()},
        // A malformed byte reaches the backend as U+FFFD, three bytes.
        DescriptionCase{"MalformedByteCountsAsItsReplacement", std::string(254, 'a') + "\xff",
                        std::string(254, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalTest, ARecordStoredLongerByAnOlderVersionGoesOutWithinTheBound) {
    // Seed writes the record directly, past the trimming in DoBankTransaction, so the bound has to
    // be applied again when the upload is built.
    Seed(2, 0, {Coins(1, 5, std::string(400, 'x'))});
    auto journal = Start();
    ASSERT_THAT(Uploads(), ::testing::SizeIs(1));
    EXPECT_EQ(SentDescription(*Uploads()[0]), std::string(256, 'x'));
}

TEST_F(JournalTest, ACodeTheBackendWouldRefuseIsNotRecorded) {
    auto journal = Start();
    std::vector<std::string> errors;
    Platform::Log::SetSink([&](Platform::LogLevel level, std::string_view, std::string_view text) {
        if (level == Platform::LogLevel::Error) errors.emplace_back(text);
    });
    // A description is shortened to fit, but a shortened or mended code would name something else,
    // so here the whole change is refused and an error logged. 64 bytes pass and 65 do not.
    EXPECT_FALSE(journal->DoInventoryTransaction(std::string(65, 'h'), 1));
    EXPECT_FALSE(journal->DoBankTransaction("co\xffins", 1, "d"));
    EXPECT_TRUE(journal->DoInventoryTransaction(std::string(64, 'h'), 1));
    // The sink refers to the local list of errors, so it is taken out before that list goes away.
    Platform::Log::SetSink({});
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(journal->GetPendingMutations().size(), 1u);
}

// ---- refusals

class RefusalTest : public JournalTest {
protected:
    // Answers every upload as it comes: a 400 when it holds one of `refused`, else the
    // backend applies it whole.
    void AnswerUploads(const std::set<int>& refused, int code = 400) {
        // Uploads() is asked again on each turn, because an answer can queue another upload from
        // inside its callback. The loop ends when no new one has come.
        for (std::size_t i = 0; i < Uploads().size(); ++i) {
            Call& call = *Uploads()[i];
            if (call.answered) continue;
            const std::vector<int> indices = Indices(call);
            const bool refuse = std::any_of(indices.begin(), indices.end(),
                                            [&](int index) { return refused.count(index) > 0; });
            if (refuse) {
                JsonTable error;
                error.Set("code", JsonValue(code));
                error.Set("status", JsonValue("bad argument: queue entry"));
                call.answered = true;
                call.error(error);
            } else {
                Acknowledge(call, indices.back());
            }
        }
    }
    void CollectErrors() {
        Platform::Log::SetSink(
            [this](Platform::LogLevel level, std::string_view, std::string_view text) {
                if (level == Platform::LogLevel::Error) m_errors.emplace_back(text);
            });
    }
    // The sink writes into m_errors, so it is removed while that member still exists.
    void TearDown() override {
        Platform::Log::SetSink({});
        JournalTest::TearDown();
    }
    std::vector<std::string> m_errors;
};

TEST_F(RefusalTest, ARecordRefusedAmongOthersIsFoundSetAsideAndTheRestApplied) {
    // The amounts are powers of two, so a wrong balance tells which records are counted. The six
    // are refused together and then tried in halves: 1 to 3 are taken, 4 to 6 refused, 4 refused
    // alone, 5 and 6 taken. As other records were taken in this run, the refusal is put down to
    // record 4 itself.
    Seed(7, 0, {Coins(1, 1), Coins(2, 2), Coins(3, 4), Coins(4, 8), Coins(5, 16), Coins(6, 32)});
    CollectErrors();
    auto journal = Start();
    AnswerUploads({4});
    EXPECT_THAT(UploadIndices(),
                ElementsAre(ElementsAre(1, 2, 3, 4, 5, 6), ElementsAre(1, 2, 3),
                            ElementsAre(4, 5, 6), ElementsAre(4), ElementsAre(5, 6)));
    EXPECT_THAT(journal->GetPendingMutations(), IsEmpty());
    // Record 4 was not applied, yet the index moves past it; otherwise the records after it would
    // count as waiting.
    EXPECT_EQ(journal->GetLastMutationIndexSent(), 6);
    // Not counted any more: the balance is the backend's own.
    EXPECT_EQ(journal->GetBankMutation("coins"), 0);
    // The uploads shrank to a single record during the search, and afterwards the limit must be
    // back at its full size.
    EXPECT_EQ(journal->GetUploadLimit(), MutationHistoryManager::MAX_MUTATIONS_PER_UPLOAD);
    // Setting aside is a move: the text is kept under the REFUSED prefix with its index, and the
    // ordinary key is gone, so a reload does not count the record again.
    const auto disk = OnDisk();
    EXPECT_EQ(disk.at(std::string(MutationHistoryManager::REFUSED) + "4"),
              MutationHistoryManager::WriteMutation(Coins(4, 8)));
    EXPECT_EQ(disk.count(MutationHistoryManager::TransactionKey(4)), 0u);
    EXPECT_THAT(m_errors, ::testing::Contains(::testing::HasSubstr("record 4")));
    EXPECT_THAT(m_errors, ::testing::Contains(::testing::HasSubstr("refused the upload")));
}

TEST_F(RefusalTest, ALoneRefusedRecordHoldsBackNoLaterChange) {
    CollectErrors();
    auto journal = Start();
    journal->DoBankTransaction("coins", -5, "refused");  // 1
    AnswerUploads({1});
    // Nothing taken yet in this run: it may not be the record's fault, so it stays counted.
    EXPECT_EQ(PendingIndices(*journal), (std::vector<int>{1}));
    EXPECT_EQ(journal->GetBankMutation("coins"), -5);
    journal->DoBankTransaction("coins", -2, "later");  // 2 goes without 1 and is applied
    AnswerUploads({1});
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1), ElementsAre(2)));
    EXPECT_THAT(journal->GetPendingMutations(), IsEmpty());
    EXPECT_EQ(journal->GetBankMutation("coins"), 0);
    // Once 2 is taken, the backend has shown that it accepts records, so the refusal of 1 is put
    // down to the record: it moves under REFUSED and its -5 leaves the balance.
    EXPECT_EQ(OnDisk().count(std::string(MutationHistoryManager::REFUSED) + "1"), 1u);
}

TEST_F(RefusalTest, ABackendRefusingEveryRecordIsAskedOnTheTimerAndNothingIsSetAside) {
    Seed(4, 0, {Coins(1, 1), Coins(2, 2), Coins(3, 4)});
    CollectErrors();
    auto journal = Start();
    // The batch is refused, then record 1 alone, and the journal stops until the timer. Round one
    // sends 2 and 3 and then 2, round two sends 3, and round three starts over with the whole
    // batch and then 1.
    AnswerUploads({1, 2, 3});
    // One record refused alone per round of the timer, until all were: then all again.
    for (int round = 0; round < 3; ++round) {
        m_real += MutationHistoryManager::RETRY_INTERVAL;
        journal->Update();
        AnswerUploads({1, 2, 3});
    }
    EXPECT_THAT(UploadIndices(),
                ElementsAre(ElementsAre(1, 2, 3), ElementsAre(1), ElementsAre(2, 3), ElementsAre(2),
                            ElementsAre(3), ElementsAre(1, 2, 3), ElementsAre(1)));
    EXPECT_EQ(PendingIndices(*journal), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(journal->GetBankMutation("coins"), 7);
    // A position of 0 would mean that the key starts with the prefix. No key may: while no record
    // has been taken, there is no sign that the records are to blame.
    for (const auto& [key, value] : OnDisk())
        EXPECT_NE(key.rfind(MutationHistoryManager::REFUSED, 0), 0u) << key;
}

TEST_F(RefusalTest, AnyOtherRefusalKeepsEveryRecordAndSaysSo) {
    Seed(3, 0, {Coins(1, 1), Coins(2, 2)});
    CollectErrors();
    auto journal = Start();
    // A 500 is not put down to the records, so there is no halving and no second upload; both
    // records stay and one error names the code.
    AnswerUploads({1}, 500);
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1, 2)));
    EXPECT_EQ(PendingIndices(*journal), (std::vector<int>{1, 2}));
    EXPECT_THAT(m_errors, ElementsAre(::testing::HasSubstr("500")));
}

// ---- changes made together

TEST_F(JournalTest, ChangesMadeTogetherReachTheDiskInOneSaveAndGoInOneUpload) {
    auto journal = Start();
    journal->DoBankTransaction("coins", 3, "before");  // 1, sent
    // Until CommitTogether the changes count in memory alone: the balance is 3 - 250 + 7 = -240 at
    // once, while the file and the upload queue stay as they were.
    journal->BeginTogether();
    journal->DoBankTransaction("coins", -250, "Wheels 1");
    journal->DoInventoryTransaction("wheels_1", 1);
    journal->DoBankTransaction("coins", 7, "bonus");  // merges with nothing
    // Counted at once, on disk not yet, and nothing sent.
    EXPECT_EQ(journal->GetBankMutation("coins"), -240);
    EXPECT_EQ(journal->GetInventoryMutation("wheels_1"), 1);
    EXPECT_EQ(Uploads().size(), 1u);
    P::Save();  // a save from elsewhere takes none of them
    EXPECT_EQ(OnDisk().count(MutationHistoryManager::TransactionKey(2)), 0u);
    // Still the index that follows record 1. The counter must not reach the disk ahead of the
    // records it counts.
    EXPECT_EQ(OnDisk().at(MutationHistoryManager::MUTATION_INDEX), "2");
    // The counter and the three records go to disk in one save, and one upload follows. Record 1
    // goes along because it is still unacknowledged.
    EXPECT_TRUE(journal->CommitTogether());
    const auto disk = OnDisk();
    EXPECT_EQ(disk.at(MutationHistoryManager::MUTATION_INDEX), "5");
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(disk.count(MutationHistoryManager::TransactionKey(i)), 1u) << i;
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_THAT(Indices(*Uploads()[1]), ElementsAre(1, 2, 3, 4));
    // The next gain starts a record of its own.
    journal->DoBankTransaction("coins", 1, "after");
    EXPECT_EQ(journal->GetPendingMutations().back(), Coins(5, 1, "after"));
}

TEST_F(JournalTest, AKillBeforeTheCommitLeavesNoneOfTheChangesMadeTogether) {
    {
        // The block ends without CommitTogether, as a kill would end it. With the spend on disk
        // and the item missing, the player would have paid for nothing.
        auto journal = Start();
        journal->BeginTogether();
        journal->DoBankTransaction("coins", -250, "Wheels 1");
        journal->DoInventoryTransaction("wheels_1", 1);
    }
    P::Reset();  // killed: only what the disk holds
    auto journal = Start();
    EXPECT_THAT(journal->GetPendingMutations(), IsEmpty());
    EXPECT_EQ(journal->GetCurrentMutationIndex(), 1);
}

// ---- the acknowledgement the backend cache kept

struct CachedAckCase {
    const char* name;
    std::optional<int> cached;  // the cached answer's index; none: no answer cached
    int acknowledged;
    std::vector<int> left;
};
void PrintTo(const CachedAckCase& c, std::ostream* os) {
    *os << c.name;
}

class CachedAcknowledgementTest : public JournalTest,
                                  public ::testing::WithParamInterface<CachedAckCase> {};

// An earlier run got the answer for records 1 to 3, wrote it into the cache file and was killed
// before it saved the acknowledgement.
TEST_P(CachedAcknowledgementTest, StartUpTakesItBeforeCountingAnything) {
    Seed(4, 0, {Coins(1, 1), Coins(2, 2), Coins(3, 4)});
    if (GetParam().cached) {
        // Two answers lie in the cache, and the one with the later updatedOn decides, not the one
        // with the higher index: in the case with 0 the older entry says 1 and must not be used.
        auto older = std::make_shared<ZBServer::Requests::MutationHistoryData>();
        older->objectID = "mutations-of-an-earlier-player";
        older->currentMutationIndex = 1;
        older->updatedOn = 10;
        m_cache.SetObject(*older->objectID, older);
        auto data = std::make_shared<ZBServer::Requests::MutationHistoryData>();
        data->objectID = "mutations-p1";
        data->currentMutationIndex = *GetParam().cached;
        data->updatedOn = 20;
        m_cache.SetObject(*data->objectID, data);
    }
    auto journal = std::make_unique<MutationHistoryManager>([this] { return m_now; },
                                                            [this] { return m_real; });
    // Has to come before Initialise, which reads the cache and then sends at once; that is why
    // Start is not used here.
    journal->SetCacheSource([this] { return &m_cache; });
    journal->Initialise();
    // The cached index removes records before the first balance or upload, so changes already
    // applied are neither counted on top of the bank nor sent again.
    EXPECT_EQ(journal->GetLastMutationIndexSent(), GetParam().acknowledged);
    EXPECT_EQ(PendingIndices(*journal), GetParam().left);
    EXPECT_EQ(OnDisk().at(MutationHistoryManager::LAST_MUTATION_INDEX),
              std::to_string(GetParam().acknowledged));
    // The forced upload carries only what is left.
    if (GetParam().left.empty()) {
        EXPECT_THAT(Uploads(), IsEmpty());
    } else {
        EXPECT_EQ(UploadIndices().at(0), GetParam().left);
    }
}

// The next index is 4, so 1 to 3 were handed out and a cached 9 is taken as 3.
INSTANTIATE_TEST_SUITE_P(
    Caches, CachedAcknowledgementTest,
    ::testing::Values(CachedAckCase{"NoAnswerCached", std::nullopt, 0, {1, 2, 3}},
                      CachedAckCase{"PartOfTheRecords", 2, 2, {3}},
                      // Past every index handed out: only those handed out are taken.
                      CachedAckCase{"PastTheJournal", 9, 3, {}},
                      CachedAckCase{"NoNewerThanTheSavedOne", 0, 0, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalTest, AnUploadAnswerGoesIntoTheCacheFile) {
    Seed(2, 0, {Coins(1, 1)});
    auto journal = Start();
    // Built here and not by Acknowledge, because the test needs the document itself to look at its
    // mark.
    auto data = std::make_shared<ZBServer::Requests::MutationHistoryData>();
    data->objectID = "mutations-p1";
    data->currentMutationIndex = 1;
    m_cache.SetObject(*data->objectID, data);
    bool markedAtWriteOut = false;
    // Reads the mark at the moment of the write-out: set later, it would come too late for that
    // file.
    m_server.onWriteOut = [&](bool) { markedAtWriteOut = data->ShouldWriteToDisk(); };
    ZBServer::ResponseObjectHandler answer({data}, {}, m_cache);
    Uploads()[0]->finished(answer);
    EXPECT_TRUE(markedAtWriteOut);
}

// ---- answers

struct AckCase {
    const char* name;
    std::vector<int> answers;  // the acknowledged index of each answer, in arrival order
    int acknowledged;
    std::vector<int> left;
    int coinsLeft;
};
void PrintTo(const AckCase& c, std::ostream* os) {
    *os << c.name;
}

class AcknowledgementTest : public JournalTest, public ::testing::WithParamInterface<AckCase> {};

// Records 3 to 6 (1, 2, 4, 8 coins) wait from an earlier run; the forced upload sends them.
TEST_P(AcknowledgementTest, DeletesWhatTheBackendApplied) {
    Seed(7, 2, {Coins(3, 1), Coins(4, 2), Coins(5, 4), Coins(6, 8)});
    auto journal = Start();
    ASSERT_THAT(UploadIndices(), ElementsAre(ElementsAre(3, 4, 5, 6)));
    EXPECT_EQ(journal->GetBankMutation("coins"), 15);
    // One upload is answered several times over to play answers that arrive late or out of order.
    for (int index : GetParam().answers)
        Acknowledge(*Uploads()[0], index);
    EXPECT_EQ(journal->GetLastMutationIndexSent(), GetParam().acknowledged);
    EXPECT_EQ(PendingIndices(*journal), GetParam().left);
    EXPECT_EQ(journal->GetBankMutation("coins"), GetParam().coinsLeft);
    // The file must agree with memory: a record deleted in memory alone would come back with the
    // next reload and be counted again.
    const auto disk = OnDisk();
    EXPECT_EQ(disk.at(MutationHistoryManager::LAST_MUTATION_INDEX),
              std::to_string(GetParam().acknowledged));
    for (int i = 3; i <= 6; ++i) {
        const bool kept = std::count(GetParam().left.begin(), GetParam().left.end(), i) > 0;
        EXPECT_EQ(disk.count(MutationHistoryManager::TransactionKey(i)), kept ? 1u : 0u) << i;
    }
}

// After 4, records 5 and 6 are left with 4 + 8 = 12 coins. A 4 that arrives after a 6 must not
// move the acknowledged index back. A 2 equals the saved index and deletes nothing.
INSTANTIATE_TEST_SUITE_P(Answers, AcknowledgementTest,
                         ::testing::Values(AckCase{"PartOfTheBatch", {4}, 4, {5, 6}, 12},
                                           AckCase{"AllOfIt", {6}, 6, {}, 0},
                                           AckCase{"AnOlderAnswerAfterANewerOne", {6, 4}, 6, {}, 0},
                                           AckCase{"BelowEverything", {2}, 2, {3, 4, 5, 6}, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalTest, AnAnswerWithoutAHistoryChangesNothing) {
    Seed(4, 0, {Coins(1, 1), Coins(2, 2), Coins(3, 3)});
    auto journal = Start();
    Answer(*Uploads()[0], {});
    EXPECT_EQ(PendingIndices(*journal), (std::vector<int>{1, 2, 3}));
    // The upload still counts as answered; left in flight, it would keep the timer waiting.
    EXPECT_EQ(journal->GetUploadsInFlight(), 0);
}

TEST_F(JournalTest, AnAcknowledgementAboveEverySentIndexKeepsUnsentRecords) {
    // The backend has applied up to 9 from an earlier life whose counter was lost.
    Seed(3, 0, {Coins(1, 1), Coins(2, 2)});
    auto journal = Start();
    ASSERT_THAT(UploadIndices(), ElementsAre(ElementsAre(1, 2)));
    SetOnline(false);
    journal->DoBankTransaction("coins", 4, "offline a");  // 3, not sent
    journal->DoInventoryTransaction("hat", 1);            // 4, not sent
    // Records 3 and 4 lie below 9 and would pass for applied, although they were not sent. They
    // are renumbered 10 and 11, and the counter moves to 12.
    Acknowledge(*Uploads()[0], 9);
    EXPECT_EQ(journal->GetLastMutationIndexSent(), 9);
    // The sent ones went; the unsent ones live on above the acknowledgement.
    EXPECT_EQ(PendingIndices(*journal), (std::vector<int>{10, 11}));
    EXPECT_EQ(journal->GetCurrentMutationIndex(), 12);
    EXPECT_EQ(journal->GetBankMutation("coins"), 4);
    EXPECT_EQ(journal->GetInventoryMutation("hat"), 1);
    const auto disk = OnDisk();
    // The renumbering holds on disk too: the old key is gone, and the text under the new key
    // carries the new index.
    EXPECT_EQ(disk.count(MutationHistoryManager::TransactionKey(3)), 0u);
    EXPECT_EQ(disk.at(MutationHistoryManager::TransactionKey(10)),
              MutationHistoryManager::WriteMutation(Coins(10, 4, "offline a")));
    EXPECT_EQ(disk.at(MutationHistoryManager::MUTATION_INDEX), "12");
    // The warning says what happened.
    SetOnline(true);
    journal->DoBankTransaction("coins", -1, "spend");
    EXPECT_THAT(Indices(*Uploads().back()), ElementsAre(10, 11, 12));
}

// ---- kills between steps

TEST_F(JournalTest, EachRecordIsOnDiskBeforeItsUploadIsQueued) {
    auto journal = Start();
    std::vector<std::map<std::string, std::string>> seen;
    // Looks at the file at the very moment an upload is queued. If the upload came before the
    // save, a kill in between could lose a change that the backend applies, and its index would be
    // handed out a second time.
    m_server.onQueued = [&](Call&) { seen.push_back(OnDisk()); };
    journal->DoBankTransaction("coins", 10, "d1");
    journal->DoBankTransaction("coins", -4, "d2");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].at(MutationHistoryManager::MUTATION_INDEX), "2");
    EXPECT_EQ(seen[0].at(MutationHistoryManager::TransactionKey(1)),
              MutationHistoryManager::WriteMutation(Coins(1, 10, "d1")));
    EXPECT_EQ(seen[1].at(MutationHistoryManager::MUTATION_INDEX), "3");
    EXPECT_EQ(seen[1].count(MutationHistoryManager::TransactionKey(2)), 1u);
}

TEST_F(JournalTest, TheAnswersCacheIsWrittenBeforeItsRecordsLeaveTheDisk) {
    Seed(3, 0, {Coins(1, 1), Coins(2, 2)});
    auto journal = Start();
    std::map<std::string, std::string> atWriteOut;
    // With this order a kill between the two steps leaves the records and, in the cache, the
    // answer that covers them, which the next start-up takes over. The other way round the records
    // could be gone while the cache file knows nothing of the answer.
    m_server.onWriteOut = [&](bool) { atWriteOut = OnDisk(); };
    Acknowledge(*Uploads()[0], 2);
    EXPECT_EQ(atWriteOut.count(MutationHistoryManager::TransactionKey(1)), 1u);
    EXPECT_EQ(m_server.journal.back(), "write-out");  // on this thread, finished on return
    const auto after = OnDisk();
    EXPECT_EQ(after.count(MutationHistoryManager::TransactionKey(1)), 0u);
    EXPECT_EQ(after.at(MutationHistoryManager::LAST_MUTATION_INDEX), "2");
}

TEST_F(JournalTest, AReloadRestoresTheWaitingRecordsAndSkipsDamagedOnes) {
    {
        auto journal = Start();
        SetOnline(false);
        journal->DoBankTransaction("coins", 10, "a");
        journal->DoInventoryTransaction("hat", 2);
        journal->DoBankTransaction("gems", -1, "b");
        journal->DoBankTransaction("coins", 5, "c");
    }
    // Record 2 is now cut off in the middle, and record 3 is readable but has an empty type. Both
    // are dropped on loading, so 1 and 4 remain with 10 + 5 = 15 coins.
    P::SetString(MutationHistoryManager::TransactionKey(2), "{\"amount\":");
    P::SetString(MutationHistoryManager::TransactionKey(3),
                 R"({"mutationIndex":3,"amount":-1,"type":"","objectType":0,"objectKey":"gems"})");
    ASSERT_TRUE(P::Save());
    P::Reset();  // a new process: only what the disk holds
    Platform::Log::Reset();
    std::vector<std::string> warnings;
    Platform::Log::SetSink([&](Platform::LogLevel level, std::string_view, std::string_view text) {
        if (level == Platform::LogLevel::Warning) warnings.emplace_back(text);
    });
    auto journal = std::make_unique<MutationHistoryManager>([this] { return m_now; },
                                                            [this] { return m_real; });
    journal->Initialise();
    Platform::Log::SetSink({});
    EXPECT_EQ(PendingIndices(*journal), (std::vector<int>{1, 4}));
    EXPECT_EQ(journal->GetBankMutation("coins"), 15);
    EXPECT_EQ(journal->GetInventoryMutation("hat"), 0);
    EXPECT_EQ(journal->GetCurrentMutationIndex(), 5);
    // The gap left by 2 and 3 stays: the others keep their indices and go out together.
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1, 4)));
    EXPECT_THAT(warnings, ElementsAre(::testing::HasSubstr("2 stored record(s)")));
}

TEST_F(JournalTest, ACounterBehindTheAcknowledgementMovesPastIt) {
    // The next index, 3, lies below the acknowledged 8, and a new record with that number would
    // pass for applied. The counter therefore jumps to 8 + 1 = 9.
    Seed(3, 8, {});
    auto journal = Start();
    EXPECT_EQ(journal->GetCurrentMutationIndex(), 9);
    journal->DoBankTransaction("coins", -1, "spend");
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(9)));
}

// ---- retries

TEST_F(JournalTest, AfterAFailureTheTimerSendsAgainEveryTenSeconds) {
    auto journal = Start();
    journal->DoBankTransaction("coins", -3, "spend");
    ASSERT_EQ(Uploads().size(), 1u);
    // In flight: the timer waits for the answer.
    m_real += 60000;
    journal->Update();
    EXPECT_EQ(Uploads().size(), 1u);
    Fail(*Uploads()[0]);
    journal->Update();  // the interval counts from the last send
    EXPECT_EQ(Uploads().size(), 2u);
    // One millisecond short of the interval nothing is sent, and with that millisecond added the
    // upload goes. The 423 waits for the timer just as the 500 before it did.
    m_real += MutationHistoryManager::RETRY_INTERVAL - 1;
    Fail(*Uploads()[1], 423);
    journal->Update();
    EXPECT_EQ(Uploads().size(), 2u);
    m_real += 1;
    journal->Update();
    EXPECT_EQ(Uploads().size(), 3u);
    Acknowledge(*Uploads()[2], 1);
    m_real += 60000;
    journal->Update();  // nothing waits
    EXPECT_EQ(Uploads().size(), 3u);
}

TEST_F(JournalTest, APartlyAppliedBatchIsSentAgainByTheTimer) {
    Seed(4, 0, {Coins(1, 1), Coins(2, 2), Coins(3, 3)});
    auto journal = Start();
    // An answer that covers part of the batch brings no upload at once, unlike one that covers a
    // full batch while more records wait. Record 3 is left to the timer.
    Acknowledge(*Uploads()[0], 2);
    EXPECT_EQ(Uploads().size(), 1u);
    m_real += MutationHistoryManager::RETRY_INTERVAL;
    journal->Update();
    EXPECT_THAT(UploadIndices().back(), ElementsAre(3));
}

TEST_F(JournalTest, ANewPlayerSendsAtOnceAndOfflineNothingRetries) {
    Seed(2, 0, {Coins(1, 1)});
    auto journal = Start();
    Fail(*Uploads()[0]);
    // The clock has not moved, so this upload does not come from the retry interval: the event
    // itself sends, unless another upload is still unanswered.
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(Uploads().size(), 2u);
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);  // one is in flight already
    EXPECT_EQ(Uploads().size(), 2u);
    Fail(*Uploads()[1]);
    SetOnline(false);
    m_real += 60000;
    // The interval is long over and nothing is in flight, so the missing connection is what holds
    // the record back.
    journal->Update();
    EXPECT_EQ(Uploads().size(), 2u);
}

TEST_F(JournalTest, ALargeJournalGoesAThousandRecordsAnUpload) {
    std::vector<Mutation> records;
    for (int i = 1; i <= 2500; ++i)
        records.push_back(
            {i, 1, "transaction", std::nullopt, MutationHistoryManager::INVENTORY, "hat"});
    Seed(2501, 0, records);
    auto journal = Start();
    // 2500 records need three uploads of 1000, 1000 and 500. They follow one another: the next is
    // queued from inside the answer to the one before, without a call to Update.
    ASSERT_EQ(Uploads().size(), 1u);
    auto first = Indices(*Uploads()[0]);
    ASSERT_EQ(first.size(), 1000u);
    EXPECT_EQ(first.front(), 1);
    EXPECT_EQ(first.back(), 1000);
    Acknowledge(*Uploads()[0], 1000);
    ASSERT_EQ(Uploads().size(), 2u);  // the next thousand at once
    EXPECT_EQ(Indices(*Uploads()[1]).front(), 1001);
    Acknowledge(*Uploads()[1], 2000);
    ASSERT_EQ(Uploads().size(), 3u);
    EXPECT_EQ(Indices(*Uploads()[2]).size(), 500u);
    Acknowledge(*Uploads()[2], 2500);
    EXPECT_THAT(journal->GetPendingMutations(), IsEmpty());
    // The last acknowledgement leaves nothing waiting, so no fourth, empty upload follows.
    EXPECT_EQ(Uploads().size(), 3u);
}

}  // namespace
}  // namespace MarketTest
