# Tests of reporting: the sheet's state and what it sends, and the flow around it.
videos_test(tst_report_sheet net/tst_report_sheet.cpp)
videos_test(tst_report_sheet_view ui/tst_report_sheet_view.cpp Qt6::Quick)
