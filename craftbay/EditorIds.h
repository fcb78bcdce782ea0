#pragma once
// Resource ids of the editor module: dialogs, their controls, icons.
namespace craftbay::ids {
// Dialogs
inline constexpr unsigned kTextEditorDialog = 328;
inline constexpr unsigned kNewKapitelDialog = 630;
inline constexpr unsigned kNewBookDialog = 631;
inline constexpr unsigned kSegmentDialog = 632;
inline constexpr unsigned kFragenEditorDialog = 1500;
inline constexpr unsigned kEditFrageDialog = 1501;
inline constexpr unsigned kAntwortDialog = 1502;
// Segmentation dialog
inline constexpr int kWordList = 22109;
inline constexpr int kSegmentEdit = 22107;
inline constexpr int kAcceptButton = 22108;
inline constexpr int kTakeOverCombo = 1526;
inline constexpr int kProposalsButton = 1527;
inline constexpr int kUndoButton = 1528;
inline constexpr int kTakeOverLabel = 1531;
inline constexpr int kShareText = 1532;
inline constexpr int kHintText = 1533;
inline constexpr int kHelpButton = 3;
// Text editor, book and chapter dialogs
inline constexpr int kBookTitle = 22100;
inline constexpr int kBookDescription = 22101;
inline constexpr int kBookTitleTaken = 22132; // said under the title when another book has it
inline constexpr int kHeading = 22102;
inline constexpr int kHeadingNote = 22133; // beside the heading: its limit, or that another chapter has it
inline constexpr int kBrowse = 22103;
inline constexpr int kDescription = 22105;
inline constexpr int kTextFile = 22106;
inline constexpr int kText = 21312;
inline constexpr int kImportButton = 21310;
inline constexpr int kResegmentButton = 21311;
inline constexpr int kQuestionsButton = 61281;
inline constexpr int kQuestionCount = 1523;
// Question editor
inline constexpr int kNewQuestion = 1511;
inline constexpr int kQuestionList = 1512;
inline constexpr int kEditQuestion = 1513;
inline constexpr int kDeleteQuestion = 1521;
inline constexpr int kQuestionEdit = 1514;
inline constexpr int kAnswerTree = 1515;
inline constexpr int kAddAnswer = 1516;
inline constexpr int kDeleteAnswer = 1517;
inline constexpr int kEditAnswer = 1518;
inline constexpr int kAnswerEdit = 1519;
inline constexpr int kRightAnswerCheck = 1520;
inline constexpr int kInstruction = 1524;
// Icons: the segmentation states, then the answers
inline constexpr int kSegmentIcons[8] = {662, 656, 633, 667, 665, 666, 1505, 1506};
inline constexpr int kRightAnswerIcon = 1503;
inline constexpr int kWrongAnswerIcon = 1504;
} // namespace craftbay::ids
