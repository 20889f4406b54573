package {
public class WqoSystem {}
}
import vantorium.wqo.IMECandidateListStyle;
import vantorium.wqo.IMEEx;
import vantorium.wqo.SystemEx;

trace("verbose", SystemEx.actionVerbose);
SystemEx.actionVerbose = true;
trace("verbose", SystemEx.actionVerbose);
SystemEx.actionVerbose = false;
trace("verbose", SystemEx.actionVerbose);
trace("stack", SystemEx.getStackTrace(), SystemEx.getStackTrace().length);
trace("describe", "[" + SystemEx.describeType(SystemEx) + "]", "[" + SystemEx.describeType(12) + "]");
// The running code's file is the movie's one block, the only file loaded.
var names:Array = SystemEx.getCodeFileNames();
trace("files", names.length, names[0] == SystemEx.getCodeFileName(), SystemEx.getCodeFileName().length > 0);
trace("report flags", SystemEx.REPORT_SHORT_FILENAMES, SystemEx.REPORT_NO_CIRCULAR_REFERENCES,
      SystemEx.REPORT_SUPPRESS_OVERALL_STATS, SystemEx.REPORT_ONLY_ANON_OBJ_ADDRESSES);
SystemEx.setBackgroundAlpha(0.5);
SystemEx.setBackgroundAlpha(2);
// This program's own objects (plain Objects' addresses alone, and none is of this file), then a
// filter no file matches with both closing lines left out: the heading alone.
SystemEx.printObjectsReport(true, SystemEx.REPORT_SHORT_FILENAMES | SystemEx.REPORT_NO_CIRCULAR_REFERENCES |
                            SystemEx.REPORT_SUPPRESS_OVERALL_STATS | SystemEx.REPORT_ONLY_ANON_OBJ_ADDRESSES,
                            "WqoSystem");
SystemEx.printObjectsReport(false, SystemEx.REPORT_NO_CIRCULAR_REFERENCES | SystemEx.REPORT_SUPPRESS_OVERALL_STATS,
                            "no such file");

var style:IMECandidateListStyle = new IMECandidateListStyle();
trace("style", style.textColor, style.fontSize, style.readingWindowFontSize);
style.fontSize = 12;
IMEEx.setIMECandidateListStyle(style);
trace("ime", IMEEx.getIMECandidateListStyle(), IMEEx.GetOSVersion(), IMEEx.GetCompositionString(), style.fontSize);
IMEEx.SendLangBarMessage(null, "cmd", "param");
