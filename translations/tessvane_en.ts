<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Texts</name>
    <message>
        <source>文档没有可转换的页面，或页码范围超出文档页数。</source>
        <translation>The document has no page to convert, or the page range lies beyond its last page.</translation>
    </message>
    <message>
        <source>第 %1 页尺寸无效。</source>
        <translation>Page %1 has an invalid size.</translation>
    </message>
    <message>
        <source>第 %1 页过小，按当前宽度或 DPI 不足 1 像素，无法转换。</source>
        <translation>Page %1 is too small: at the current width or DPI it is less than 1 pixel, so it cannot be converted.</translation>
    </message>
    <message>
        <source>单页尺寸过大，请降低输出宽度或 DPI。</source>
        <translation>A page is too large; lower the output width or DPI.</translation>
    </message>
    <message>
        <source>读取页面 · %1/%2</source>
        <translation>Reading pages · %1/%2</translation>
    </message>
    <message>
        <source>长图总宽度超过 32768 像素，请减小宽度或外边距。</source>
        <translation>The long image would be wider than 32768 pixels; reduce the width or the outer margin.</translation>
    </message>
    <message>
        <source>保存目录可用空间不足。</source>
        <translation>Not enough free space in the destination folder.</translation>
    </message>
    <message>
        <source>渲染页面 · %1/%2</source>
        <translation>Rendering pages · %1/%2</translation>
    </message>
    <message>
        <source>文档有密码，请在排版参数中填写正确的文档密码。</source>
        <translation>The document is password-protected; enter the right password in the layout settings.</translation>
    </message>
    <message>
        <source>长图完整性校验失败，未发布输出。</source>
        <translation>The long image failed its integrity check; nothing was published.</translation>
    </message>
    <message>
        <source>查找文件夹的所有层级，而不只是当前层</source>
        <translation>search every level of a folder, not only its top level</translation>
    </message>
    <message>
        <source>把子文件夹结构保留到输出目录（需同时启用 recursive）</source>
        <translation>keep the subfolder structure in the output folder (needs recursive)</translation>
    </message>
    <message>
        <source>输出图片格式；JPEG 与 WebP 按格式上限自动分段</source>
        <translation>output image format; JPEG and WebP are split into parts at their format&apos;s limits</translation>
    </message>
    <message>
        <source>尺寸方式：width 统一宽度，dpi 按渲染精度</source>
        <translation>sizing: width gives every page one width, dpi renders at a resolution</translation>
    </message>
    <message>
        <source>每页的像素宽度（不含外边距），只在 width 尺寸方式下生效</source>
        <translation>width of each page in pixels (without the outer margin); only with width sizing</translation>
    </message>
    <message>
        <source>dpi 尺寸方式的渲染精度；width 方式下仅作分辨率元数据</source>
        <translation>resolution of dpi sizing; with width sizing only the image&apos;s resolution metadata</translation>
    </message>
    <message>
        <source>JPEG/WebP 的压缩质量，对 PNG 无效</source>
        <translation>compression quality of JPEG/WebP; no effect on PNG</translation>
    </message>
    <message>
        <source>相邻页面之间的空隙（像素）</source>
        <translation>gap between adjacent pages (pixels)</translation>
    </message>
    <message>
        <source>整幅长图四周的外边距（像素）</source>
        <translation>margin around the whole long image (pixels)</translation>
    </message>
    <message>
        <source>页间距和外边距的颜色，#rrggbb</source>
        <translation>color of the page gaps and the outer margin, #rrggbb</translation>
    </message>
    <message>
        <source>单张图片的最大高度（像素），超出则分为多张；0 为不限高</source>
        <translation>maximum height of one image (pixels), taller ones are split into parts; 0 for no limit</translation>
    </message>
    <message>
        <source>图像编码缓冲的内存上限（MB）</source>
        <translation>memory limit of the image encoding buffer (MB)</translation>
    </message>
    <message>
        <source>追加到原文件名的后缀；留空保留原名</source>
        <translation>suffix added to the original file name; empty keeps the name</translation>
    </message>
    <message>
        <source>页码范围，如 1-5,8,10-；留空表示全部页</source>
        <translation>page range such as 1-5,8,10-; empty for all pages</translation>
    </message>
    <message>
        <source>文本、网页和可重排文档的排版纸张</source>
        <translation>paper size for laying out text, web pages and reflowable documents</translation>
    </message>
    <message>
        <source>排版纸张改为横向</source>
        <translation>lay the paper out in landscape</translation>
    </message>
    <message>
        <source>排版页边距（毫米）</source>
        <translation>page margins of the layout (millimeters)</translation>
    </message>
    <message>
        <source>文本及网页的默认字体</source>
        <translation>default font of text and web pages</translation>
    </message>
    <message>
        <source>文本、网页及电子书的默认字号（pt）</source>
        <translation>default font size of text, web pages and e-books (pt)</translation>
    </message>
    <message>
        <source>文本排版的行距倍数</source>
        <translation>line spacing of text layout, as a multiple</translation>
    </message>
    <message>
        <source>TXT/HTML 的编码；auto 为自动识别</source>
        <translation>encoding of TXT/HTML; auto detects it</translation>
    </message>
    <message>
        <source>加密文档的打开密码（不记忆、不写入报告）</source>
        <translation>password that opens encrypted documents (never remembered, never in the report)</translation>
    </message>
    <message>
        <source>转换 Office 文档的引擎</source>
        <translation>engine that converts Office documents</translation>
    </message>
    <message>
        <source>LibreOffice 程序路径；留空自动查找</source>
        <translation>path of the LibreOffice program; empty to find it</translation>
    </message>
    <message>
        <source>转换网页的浏览器程序路径；留空自动查找</source>
        <translation>path of the browser that converts web pages; empty to find it</translation>
    </message>
    <message>
        <source>网页加载后等待的秒数</source>
        <translation>seconds to wait after a web page has loaded</translation>
    </message>
    <message>
        <source>允许网页联网加载远程图片、字体和样式</source>
        <translation>let web pages load remote images, fonts and styles over the network</translation>
    </message>
    <message>
        <source>单个文档的时限（秒）；0 为不限</source>
        <translation>time limit per document (seconds); 0 for none</translation>
    </message>
    <message>
        <source>在输出目录写入 CSV 转换报告</source>
        <translation>write a CSV conversion report into the output folder</translation>
    </message>
    <message>
        <source>全部结束且有成功结果时打开输出目录</source>
        <translation>open the output folder when all is done and something succeeded</translation>
    </message>
    <message>
        <source>格式筛选：只处理这一类文档</source>
        <translation>file filter: convert only documents of this kind</translation>
    </message>
    <message>
        <source>无法读取选项文件：%1</source>
        <translation>Cannot read the options file: %1</translation>
    </message>
    <message>
        <source>%1 需要一个值。</source>
        <translation>%1 needs a value.</translation>
    </message>
    <message>
        <source>%1 不带值。</source>
        <translation>%1 takes no value.</translation>
    </message>
    <message>
        <source>--shard 的值应为 K/N：K 与 N 为整数，1 ≤ K ≤ N ≤ %1，收到 %2</source>
        <translation>--shard takes K/N, whole numbers with 1 ≤ K ≤ N ≤ %1; got %2</translation>
    </message>
    <message>
        <source>%1。%2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>不开窗口把文档转换为长图</source>
        <translation>convert documents into long images without a window</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>options</translation>
    </message>
    <message>
        <source>目录</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>源文件或文件夹</source>
        <translation>source</translation>
    </message>
    <message>
        <source>转换每个源文件和源文件夹里的文档，每个文档写成一张或几张长图。</source>
        <translation>Converts every document of the given files and folders; each document becomes one long image or a few parts of one.</translation>
    </message>
    <message>
        <source>标准输出：每个文档一行 JSON 结果记录（含 source），最后一行是批次状态。</source>
        <translation>Standard output: one JSON result record per document (with its source), and the batch status as the last line.</translation>
    </message>
    <message>
        <source>标准错误：日志行 “时:分:秒 级别 文本”。标准错误是终端时改为一行原地刷新的进度：已完成/总数、当前文档及其百分比、已用时间和剩余时间的估计；警告和错误写在进度行上方，结束时进度行换成汇总行。使用 --quiet 时只写错误和汇总行。</source>
        <translation>Standard error: log lines &quot;hh:mm:ss LEVEL text&quot;. When standard error is a terminal it shows one progress line redrawn in place instead: done/total, the current document and its percentage, the time used and an estimate of the time left; warnings and errors are written above it, and at the end the summary replaces it. With --quiet only errors and the summary are written.</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>General</translation>
    </message>
    <message>
        <source>其后的参数都是源路径</source>
        <translation>every argument after it is a source</translation>
    </message>
    <message>
        <source>转换选项</source>
        <translation>Conversion options</translation>
    </message>
    <message>
        <source>开关写作 \fB\-\-\fR\fI名称\fR 或 \fB\-\-no\-\fR\fI名称\fR，也可写 \fB\-\-\fR\fI名称\fR\fB=true\fR|\fBfalse\fR；取值写作 \fB\-\-\fR\fI名称 值\fR 或 \fB\-\-\fR\fI名称\fR\fB=\fR\fI值\fR；可选值不区分大小写。后给出的选项覆盖先给出的，包括 \fB\-\-options\fR 里的。</source>
        <translation>Switches are written \fB\-\-\fR\fIname\fR or \fB\-\-no\-\fR\fIname\fR, or \fB\-\-\fR\fIname\fR\fB=true\fR|\fBfalse\fR; values \fB\-\-\fR\fIname value\fR or \fB\-\-\fR\fIname\fR\fB=\fR\fIvalue\fR; choices ignore case. An option given later overrides one given earlier, also one inside \fB\-\-options\fR.</translation>
    </message>
    <message>
        <source> · 已用 %1</source>
        <translation> · %1 elapsed</translation>
    </message>
    <message>
        <source> · 剩余约 %1</source>
        <translation> · about %1 left</translation>
    </message>
    <message>
        <source>%1：共 %2 个文档，成功 %3，失败 %4，输出 %5 张图片，用时 %6</source>
        <translation>%1: %2 documents, %3 succeeded, %4 failed, %5 images written, in %6</translation>
    </message>
    <message>
        <source>开关，默认开启</source>
        <translation>Switch, on by default</translation>
    </message>
    <message>
        <source>开关，默认关闭</source>
        <translation>Switch, off by default</translation>
    </message>
    <message>
        <source>整数，默认 %1，范围 %2 到 %3</source>
        <translation>Whole number, default %1, from %2 to %3</translation>
    </message>
    <message>
        <source>数字，默认 %1，范围 %2 到 %3</source>
        <translation>Number, default %1, from %2 to %3</translation>
    </message>
    <message>
        <source>空</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>文本，默认空</source>
        <translation>Text, empty by default</translation>
    </message>
    <message>
        <source>文本，默认 %1</source>
        <translation>Text, default %1</translation>
    </message>
    <message>
        <source>可选 %1，默认 %2；也可填其他值</source>
        <translation>One of %1, default %2; other values are accepted too</translation>
    </message>
    <message>
        <source>可选 %1，默认 %2</source>
        <translation>One of %1, default %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>保存图片和报告的输出目录（必填）</source>
        <translation>output folder for the images and the report (required)</translation>
    </message>
    <message>
        <source>以一个 JSON 对象给出选项，键为下列选项名（下划线形式）</source>
        <translation>options as one JSON object whose keys are the option names below (with underscores)</translation>
    </message>
    <message>
        <source>从文件读取同样的 JSON 对象</source>
        <translation>read the same JSON object from a file</translation>
    </message>
    <message>
        <source>只转换第 K 份（共 N 份）：按文档在所选文件夹下的相对路径分份，多台机器各跑一份</source>
        <translation>convert only share K of N: documents are shared out by their path within the chosen folder, so that several machines each run one share</translation>
    </message>
    <message>
        <source>把 DIR 中各分片的 CSV 报告合并为一份，打印合并后的路径并退出</source>
        <translation>merge the CSV reports of the shards in DIR into one, print its path and exit</translation>
    </message>
    <message>
        <source>标准错误上只写错误和最后的汇总行</source>
        <translation>write only errors and the final summary to standard error</translation>
    </message>
    <message>
        <source>显示本帮助并退出</source>
        <translation>show this help and exit</translation>
    </message>
    <message>
        <source>显示版本并退出</source>
        <translation>show the version and exit</translation>
    </message>
    <message>
        <source>每个文档都已转换</source>
        <translation>every document was converted</translation>
    </message>
    <message>
        <source>用法或选项错误（什么都没有开始）；--merge-reports 时文件夹中没有分片报告</source>
        <translation>wrong usage or options (nothing was started); with --merge-reports, the folder holds no shard report</translation>
    </message>
    <message>
        <source>被 SIGHUP/SIGINT/SIGTERM 停止</source>
        <translation>stopped by SIGHUP/SIGINT/SIGTERM</translation>
    </message>
    <message>
        <source>tessvane-batch [选项] -o 目录 源文件或文件夹...</source>
        <translation>tessvane-batch [OPTIONS] -o FOLDER SOURCE...</translation>
    </message>
    <message>
        <source>用法：%1</source>
        <translation>Usage: %1</translation>
    </message>
    <message>
        <source>不开窗口把文档转换为长图。标准输出：每个文档一行 JSON 结果（含 source），最后一行是批次状态。
标准错误：日志行；在终端上是一行原地刷新的进度。</source>
        <translation>Converts documents into long images without a window. Standard output: one JSON result per document (with its source), and the batch status as the last line.
Standard error: log lines; on a terminal, one progress line redrawn in place.</translation>
    </message>
    <message>
        <source>常规：</source>
        <translation>General:</translation>
    </message>
    <message>
        <source>转换选项（开关写作 --名称 或 --no-名称，也可写 --名称=true|false；取值写作 --名称 值 或 --名称=值；可选值不区分大小写；后给出的覆盖先给出的，包括 --options 里的）：</source>
        <translation>Conversion options (switches are written --name or --no-name, or --name=true|false; values --name VALUE or --name=VALUE; choices ignore case; a later option overrides an earlier one, also one inside --options):</translation>
    </message>
    <message>
        <source>退出状态：</source>
        <translation>Exit status:</translation>
    </message>
    <message>
        <source>详见 tessvane-batch --help</source>
        <translation>See tessvane-batch --help</translation>
    </message>
    <message>
        <source>文件夹中没有分片报告：%1</source>
        <translation>The folder holds no shard report: %1</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>文件或目录不存在</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>文件系统为只读</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>不是目录</source>
        <translation>Not a folder</translation>
    </message>
    <message>
        <source>是一个目录</source>
        <translation>Is a folder</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>系统打开的文件过多</source>
        <translation>Too many open files in the system</translation>
    </message>
    <message>
        <source>完成：%1 → %2 张，%3 页，%4 秒</source>
        <translation>Done: %1 → images: %2, pages: %3, %4 s</translation>
    </message>
    <message>
        <source>保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>已停止：%1</source>
        <translation>Stopped: %1</translation>
    </message>
    <message>
        <source>失败：%1 · %2</source>
        <translation>Failed: %1 · %2</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>开始扫描；目录链接不递归跟随，重复选择的文件只处理一次。</source>
        <translation>Scan started; links to folders are not followed, and a file chosen more than once is converted only once.</translation>
    </message>
    <message>
        <source>扫描完成，共 %1 个文档，其中分片 %2/%3 有 %4 个。</source>
        <translation>Scan finished. Documents found: %1, in shard %2/%3: %4.</translation>
    </message>
    <message>
        <source>扫描完成，共 %1 个文档。</source>
        <translation>Scan finished. Documents found: %1.</translation>
    </message>
    <message>
        <source>成功 %1 个，失败 %2 个，输出 %3 张图片</source>
        <translation>Succeeded: %1, failed: %2, images written: %3</translation>
    </message>
    <message>
        <source>批次结束：成功 %1，失败 %2，输出 %3 张。可通过 CSV 报告查看失败原因。</source>
        <translation>Batch finished. Succeeded: %1, failed: %2, images written: %3. The CSV report gives the reasons for the failures.</translation>
    </message>
    <message>
        <source>批次结束：成功 %1，失败 %2，输出 %3 张。</source>
        <translation>Batch finished. Succeeded: %1, failed: %2, images written: %3.</translation>
    </message>
    <message>
        <source>未找到符合格式筛选条件的文档</source>
        <translation>No document matches the format filter</translation>
    </message>
    <message>
        <source>未找到可处理文档，请检查路径、子目录和格式筛选。</source>
        <translation>No document to convert was found; check the paths, the subfolder setting and the format filter.</translation>
    </message>
    <message>
        <source>已保留完成的图片，当前未完成的临时输出已清理</source>
        <translation>Finished images were kept; the unfinished output was cleaned up</translation>
    </message>
    <message>
        <source>任务已停止；已完成的结果保留。</source>
        <translation>The task was stopped; finished results were kept.</translation>
    </message>
    <message>
        <source>任务异常：%1</source>
        <translation>Task failed: %1</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>扫描中</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>处理中</source>
        <translation>Converting</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopping</translation>
    </message>
    <message>
        <source>无文档</source>
        <translation>No documents</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>任务异常</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>无法创建报告 %1</source>
        <translation>Cannot create the report %1</translation>
    </message>
    <message>
        <source>写入报告 %1</source>
        <translation>Cannot write the report %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>名称后缀不能包含路径分隔符或文件名禁用字符。</source>
        <translation>The name suffix cannot contain path separators or characters that file names do not allow.</translation>
    </message>
    <message>
        <source>LibreOffice程序路径不存在，请重新选择或清空以自动查找。</source>
        <translation>The LibreOffice program path does not exist; choose it again, or clear it to have it found automatically.</translation>
    </message>
    <message>
        <source>浏览器程序路径不存在，请重新选择或清空以自动查找。</source>
        <translation>The browser program path does not exist; choose it again, or clear it to have it found automatically.</translation>
    </message>
    <message>
        <source>当前图片库未启用 WebP 编码，请选择 PNG 或 JPEG。</source>
        <translation>WebP encoding is not available in this build; choose PNG or JPEG.</translation>
    </message>
    <message>
        <source>请先输入、选择或拖入待处理的文档 / 文件夹。</source>
        <translation>Type, choose or drop the documents or folders to convert first.</translation>
    </message>
    <message>
        <source>请选择保存目录。</source>
        <translation>Choose a destination folder.</translation>
    </message>
    <message>
        <source>所有输入路径均不存在，请检查后重试。</source>
        <translation>None of the source paths exists; check them and try again.</translation>
    </message>
    <message>
        <source>未找到 LibreOffice 的 Python 接口（python3-uno），每个 Office 文档将单独启动 LibreOffice。</source>
        <translation>LibreOffice&apos;s Python interface (python3-uno) was not found; LibreOffice will be started anew for each Office document.</translation>
    </message>
    <message>
        <source>LibreOffice 未能以常驻方式启动，本批次的 Office 文档将各自启动 LibreOffice。</source>
        <translation>LibreOffice could not be kept running; it will be started anew for each Office document of this batch.</translation>
    </message>
    <message>
        <source>无法读取报告 %1</source>
        <translation>Cannot read the report %1</translation>
    </message>
    <message>
        <source>报告的引号后有多余的字符</source>
        <translation>Extra characters after a closing quote in the report</translation>
    </message>
    <message>
        <source>报告中的引号没有结束</source>
        <translation>A quote in the report is never closed</translation>
    </message>
    <message>
        <source>无法读取文件夹 %1</source>
        <translation>Cannot read the folder %1</translation>
    </message>
    <message>
        <source>不是本程序的转换报告（表头不符）：%1</source>
        <translation>Not a conversion report of this program (the header does not match): %1</translation>
    </message>
    <message>
        <source>报告第 %1 行的列数不符：%2</source>
        <translation>Row %1 of the report has the wrong number of columns: %2</translation>
    </message>
    <message>
        <source>路径不存在，已忽略：%1</source>
        <translation>Path not found, ignored: %1</translation>
    </message>
    <message>
        <source>无法读取目录 %1：%2</source>
        <translation>Cannot read the folder %1: %2</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>已检查 %1 个文件，找到 %2 个文档</source>
        <translation>Files checked: %1, documents found: %2</translation>
    </message>
    <message>
        <source>已停止当前文档</source>
        <translation>The current document was stopped</translation>
    </message>
    <message>
        <source>超过单文件时限 %1 秒，可提高时限或设为 0 后重试。</source>
        <translation>The time limit per document (%1 s) was exceeded; raise the limit or set it to 0 and try again.</translation>
    </message>
    <message>
        <source>文档转换进程异常退出（代码 %1），可能是文档损坏或资源不足。</source>
        <translation>The conversion process ended abnormally (code %1); the document may be damaged or resources may have run out.</translation>
    </message>
    <message>
        <source>%1 · LibreOffice 正在启动</source>
        <translation>%1 · Starting LibreOffice</translation>
    </message>
    <message>
        <source>文档转换进程强制结束后 %1 秒仍未退出，已不再等待，继续下一个文档。</source>
        <translation>The conversion process was still running %1 s after it was killed; going on with the next document without waiting for it.</translation>
    </message>
    <message>
        <source>支持的文档 (%1);;所有文件 (*)</source>
        <translation>Supported documents (%1);;All files (*)</translation>
    </message>
    <message>
        <source>转换引擎未生成有效文档。</source>
        <translation>The conversion engine did not produce a valid document.</translation>
    </message>
    <message>
        <source>转换引擎进程强制结束后 %1 秒仍未退出，已不再等待。</source>
        <translation>The conversion engine was still running %1 s after it was killed; no longer waiting for it.</translation>
    </message>
    <message>
        <source>背景颜色格式不正确，应为 #rrggbb。</source>
        <translation>Invalid background color; use the form #rrggbb.</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>选项 %1 的值必须是以下之一：%2。</source>
        <translation>Option %1 must be one of: %2.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须在 %2 到 %3 之间。</source>
        <translation>Option %1 must be between %2 and %3.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是布尔值。</source>
        <translation>Option %1 must be true or false.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是整数。</source>
        <translation>Option %1 must be a whole number.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是数字。</source>
        <translation>Option %1 must be a number.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是文本。</source>
        <translation>Option %1 must be text.</translation>
    </message>
    <message>
        <source>选项必须是 JSON 对象。</source>
        <translation>The options must be a JSON object.</translation>
    </message>
    <message>
        <source>未知的选项：%1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。</source>
        <translation>Invalid page range. Example: 1-5,8,10- (leave it empty for all pages).</translation>
    </message>
    <message>
        <source>页码区间的结束页不能小于开始页。</source>
        <translation>A page range cannot end before its first page.</translation>
    </message>
    <message>
        <source>未知的纸张尺寸：%1</source>
        <translation>Unknown paper size: %1</translation>
    </message>
    <message>
        <source>多路径必须是字符串数组，或用英文分号分隔。</source>
        <translation>Multiple paths must be an array of strings or separated by semicolons.</translation>
    </message>
    <message>
        <source>无法监听结束信号</source>
        <translation>Cannot watch for termination signals</translation>
    </message>
    <message>
        <source>无法创建临时目录 %1</source>
        <translation>Cannot create the temporary folder %1</translation>
    </message>
    <message>
        <source>Qt 平台插件 %1</source>
        <translation>Qt platform plugin %1</translation>
    </message>
    <message>
        <source>无法启动</source>
        <translation>Cannot start</translation>
    </message>
    <message>
        <source>Microsoft Word: %1 不是自动化对象。</source>
        <translation>Microsoft Word: %1 is not an automation object.</translation>
    </message>
    <message>
        <source>Microsoft Word: Documents.Open 没有返回文档。</source>
        <translation>Microsoft Word: Documents.Open returned no document.</translation>
    </message>
    <message>
        <source>Microsoft Word 引擎需要 Windows 的 COM 自动化支持；请改用 LibreOffice 或内置 DOCX 引擎。</source>
        <translation>The Microsoft Word engine needs COM automation on Windows; use LibreOffice or the built-in DOCX engine instead.</translation>
    </message>
    <message>
        <source>DOCX 压缩包已损坏：%1 解压后的数据多于压缩包记录的大小。</source>
        <translation>The DOCX archive is damaged: %1 unpacks to more data than the archive records.</translation>
    </message>
    <message>
        <source>无法创建图片文件 %1</source>
        <translation>Cannot create the image file %1</translation>
    </message>
    <message>
        <source>无法写入图片文件 %1</source>
        <translation>Cannot write the image file %1</translation>
    </message>
    <message>
        <source>DOCX 没有有效的正文。</source>
        <translation>The DOCX has no valid body.</translation>
    </message>
    <message>
        <source>DOCX 转换生成的网页过大，请使用 Word 或 LibreOffice 排版引擎。</source>
        <translation>The web page made from the DOCX is too large; use the Word or LibreOffice layout engine.</translation>
    </message>
    <message>
        <source>无法创建网页文件 %1</source>
        <translation>Cannot create the web page file %1</translation>
    </message>
    <message>
        <source>无法写入网页文件 %1</source>
        <translation>Cannot write the web page file %1</translation>
    </message>
    <message>
        <source>DOCX 的关系部件过大，请使用 Word 或 LibreOffice 排版引擎。</source>
        <translation>The relationships part of the DOCX is too large; use the Word or LibreOffice layout engine.</translation>
    </message>
    <message>
        <source>跳过过大的内嵌图片：%1</source>
        <translation>Skipped an embedded picture that is too large: %1</translation>
    </message>
    <message>
        <source>无法创建图片文件夹 %1</source>
        <translation>Cannot create the picture folder %1</translation>
    </message>
    <message>
        <source>DOCX 文件的 %1 含有文档类型声明（DTD），出于安全考虑不予转换。</source>
        <translation>%1 of the DOCX file contains a document type declaration (DTD); for security it is not converted.</translation>
    </message>
    <message>
        <source>DOCX 正文过大，请使用 Word 或 LibreOffice 排版引擎。</source>
        <translation>The DOCX body is too large; use the Word or LibreOffice layout engine.</translation>
    </message>
    <message>
        <source>无法识别文本编码，请在排版参数中指定正确的编码。</source>
        <translation>The text encoding cannot be recognized; choose the right encoding in the layout settings.</translation>
    </message>
    <message>
        <source>读取 %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>HTML 转换需要 Microsoft Edge 或 Google Chrome；可在转换设置中指定浏览器程序。</source>
        <translation>Converting HTML needs Microsoft Edge or Google Chrome; the browser program can be chosen in the conversion settings.</translation>
    </message>
    <message>
        <source>以 root 身份运行：浏览器的沙箱不能在 root 下启用，需关闭沙箱（--no-sandbox）才能启动。</source>
        <translation>Running as root: the browser&apos;s sandbox cannot be enabled under root, so the browser is started without it (--no-sandbox).</translation>
    </message>
    <message>
        <source>写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>浏览器正在排版网页</source>
        <translation>The browser is laying out the web page</translation>
    </message>
    <message>
        <source>网页排版 / %1</source>
        <translation>Web page layout / %1</translation>
    </message>
    <message>
        <source>内置 Office 兼容转换仅支持 DOCX；当前格式请选择 Word 或 LibreOffice。</source>
        <translation>The built-in Office conversion supports DOCX only; choose Word or LibreOffice for this format.</translation>
    </message>
    <message>
        <source>未找到 LibreOffice，请安装后选择 soffice.exe 所在位置。</source>
        <translation>LibreOffice was not found; install it, then choose where soffice.exe is.</translation>
    </message>
    <message>
        <source>此格式需要安装 LibreOffice 或 Microsoft Word（需支持 COM 自动化）。</source>
        <translation>This format needs LibreOffice or Microsoft Word (with COM automation) installed.</translation>
    </message>
    <message>
        <source>此格式需要安装 LibreOffice。</source>
        <translation>This format needs LibreOffice installed.</translation>
    </message>
    <message>
        <source>使用内置 DOCX 兼容排版；复杂页眉页脚、浮动对象及精确分页建议使用 Word/LibreOffice。</source>
        <translation>Using the built-in DOCX layout; for complex headers and footers, floating objects and exact page breaks, Word or LibreOffice is recommended.</translation>
    </message>
    <message>
        <source>内置 DOCX 兼容排版</source>
        <translation>Built-in DOCX layout</translation>
    </message>
    <message>
        <source>LibreOffice 正在排版</source>
        <translation>LibreOffice is laying out the document</translation>
    </message>
    <message>
        <source>LibreOffice 常驻进程在转换该文档时退出，改为单独启动 LibreOffice 重试。%1</source>
        <translation>The running LibreOffice quit while converting this document; retrying with a LibreOffice started for it alone. %1</translation>
    </message>
    <message>
        <source>LibreOffice 未能转换该文件，请检查密码、文件完整性和格式。</source>
        <translation>LibreOffice could not convert the file; check its password, its integrity and its format.</translation>
    </message>
    <message>
        <source>%1 原始排版</source>
        <translation>%1 original layout</translation>
    </message>
    <message>
        <source>文本不是有效的 %1 编码，请手动选择编码后重试。</source>
        <translation>The text is not valid %1; choose the encoding yourself and try again.</translation>
    </message>
    <message>
        <source>无法创建文本排版文件，请检查临时目录空间。</source>
        <translation>Cannot create the text layout file; check the free space in the temporary folder.</translation>
    </message>
    <message>
        <source>纸张可用区域太小，请减小页边距或字号。</source>
        <translation>The printable area of the paper is too small; reduce the page margins or the font size.</translation>
    </message>
    <message>
        <source>文本分页写入失败，可能是磁盘空间不足。</source>
        <translation>Writing the text pages failed; the disk may be full.</translation>
    </message>
    <message>
        <source>文本编码：%1；按 %2 排版</source>
        <translation>Text encoding: %1; laid out on %2</translation>
    </message>
    <message>
        <source>文本排版 · 第 %1 页</source>
        <translation>Text layout · page %1</translation>
    </message>
    <message>
        <source>文本排版 / %1</source>
        <translation>Text layout / %1</translation>
    </message>
    <message>
        <source>Microsoft Word 正在排版</source>
        <translation>Microsoft Word is laying out the document</translation>
    </message>
    <message>
        <source>Word 没有生成 PDF，请检查文件是否损坏或受密码保护。</source>
        <translation>Word produced no PDF; check whether the file is damaged or password-protected.</translation>
    </message>
    <message>
        <source>文档需要的内存超过允许的上限（%1 GB），可能是文档损坏或内容过于复杂。</source>
        <translation>The document needs more memory than the allowed limit (%1 GB); it may be damaged or too complex.</translation>
    </message>
    <message>
        <source>保存并校验输出</source>
        <translation>Saving and checking the output</translation>
    </message>
    <message>
        <source>%1 不支持当前图片宽度，请降低宽度或改用 PNG。</source>
        <translation>%1 does not support the current image width; lower the width or use PNG.</translation>
    </message>
    <message>
        <source>长图将分为 %1 张，每张最多 %2 像素高，内容连续保留。</source>
        <translation>The long image will be split into %1 parts, each at most %2 pixels high; the content continues from one part to the next.</translation>
    </message>
    <message>
        <source>生成长图 · %1%</source>
        <translation>Building the long image · %1%</translation>
    </message>
    <message>
        <source>用户停止了当前文档</source>
        <translation>The current document was stopped by the user</translation>
    </message>
    <message>
        <source>结果记录无效：%1 不是有效的非负整数。</source>
        <translation>Invalid result record: %1 is not a valid non-negative integer.</translation>
    </message>
    <message>
        <source>未知的结果状态：%1</source>
        <translation>Unknown result status: %1</translation>
    </message>
    <message>
        <source>结果记录无效：%1</source>
        <translation>Invalid result record: %1</translation>
    </message>
    <message>
        <source>结果记录无效。</source>
        <translation>Invalid result record.</translation>
    </message>
    <message>
        <source>无法初始化 MuPDF。</source>
        <translation>Cannot initialize MuPDF.</translation>
    </message>
    <message>
        <source>PNG 写入行数校验失败。</source>
        <translation>The PNG row count check failed.</translation>
    </message>
    <message>
        <source>找不到临时图片文件：%1</source>
        <translation>Temporary image file not found: %1</translation>
    </message>
    <message>
        <source>图片尺寸无效。</source>
        <translation>Invalid image size.</translation>
    </message>
    <message>
        <source>图片尺寸过大。</source>
        <translation>The image is too large.</translation>
    </message>
    <message>
        <source>页面位置超出长图范围，无法拼接。</source>
        <translation>A page lies outside the long image and cannot be joined in.</translation>
    </message>
    <message>
        <source>WebP 编码失败：%1（错误码 %2）</source>
        <translation>WebP encoding failed: %1 (error code %2)</translation>
    </message>
    <message>
        <source>数据库错误：%1</source>
        <translation>Database error: %1</translation>
    </message>
    <message>
        <source>支持 PDF、TXT、Word、HTML 等文档。选择路径后即可开始；详细功能请查看顶部使用说明。</source>
        <translation>Converts PDF, TXT, Word, HTML and more. Choose the paths and press Start; the Guide at the top explains every setting.</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>查看每项参数的用途、操作步骤及实际示例。</source>
        <translation>What each setting does, step by step, with worked examples.</translation>
    </message>
    <message>
        <source>更多工具</source>
        <translation>More tools</translation>
    </message>
    <message>
        <source>在默认浏览器打开Quorvin工具网站。</source>
        <translation>Opens Quorvin&apos;s tools website in your default browser.</translation>
    </message>
    <message>
        <source>BUG反馈</source>
        <translation>Report a bug</translation>
    </message>
    <message>
        <source>在默认浏览器打开反馈工单页面，提交问题或需求。</source>
        <translation>Opens the ticket page in your default browser, to report a problem or ask for a feature.</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>选择界面语言，下次启动 Tessvane 时生效。</source>
        <translation>Choose the interface language; it takes effect the next time Tessvane starts.</translation>
    </message>
    <message>
        <source>界面语言将在下次启动 Tessvane 时切换。</source>
        <translation>The interface language will change the next time Tessvane starts.</translation>
    </message>
    <message>
        <source>无法打开默认浏览器，请检查系统浏览器设置。
%1</source>
        <translation>Could not open the default browser. Please check the browser settings of your system.
%1</translation>
    </message>
    <message>
        <source>参数已恢复默认；输入与保存路径保持不变。</source>
        <translation>Settings restored to their defaults; the source and destination paths are unchanged.</translation>
    </message>
    <message>
        <source>选择长图间隔与外边距背景色</source>
        <translation>Background color of the page gaps and outer margin</translation>
    </message>
    <message>
        <source>PNG · 无损</source>
        <translation>PNG · lossless</translation>
    </message>
    <message>
        <source>JPEG · 通用</source>
        <translation>JPEG · universal</translation>
    </message>
    <message>
        <source>WebP · 轻量</source>
        <translation>WebP · compact</translation>
    </message>
    <message>
        <source>统一宽度</source>
        <translation>Fixed width</translation>
    </message>
    <message>
        <source>按 DPI</source>
        <translation>By DPI</translation>
    </message>
    <message>
        <source>自动识别</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>自动选择</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>内置 DOCX</source>
        <translation>Built-in DOCX</translation>
    </message>
    <message>
        <source>全部支持格式</source>
        <translation>All supported</translation>
    </message>
    <message>
        <source>PDF / 电子书</source>
        <translation>PDF / e-books</translation>
    </message>
    <message>
        <source>文本 / 日志</source>
        <translation>Text / logs</translation>
    </message>
    <message>
        <source>HTML 网页</source>
        <translation>HTML pages</translation>
    </message>
    <message>
        <source>Office 文档</source>
        <translation>Office files</translation>
    </message>
    <message>
        <source>遍历子目录</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>勾选后查找主文件夹的所有层级；例如包含课程/第一章。未勾选只查当前层，目录链接不跟随。</source>
        <translation>When ticked, searches every level below the chosen folders, e.g. Courses/Chapter 1 as well. Unticked, only the folder itself; folder links are never followed.</translation>
    </message>
    <message>
        <source>保持原路径结构</source>
        <translation>Keep folder structure</translation>
    </message>
    <message>
        <source>把子文件夹结构保留到输出目录，例如 资料/课程 → 长图/课程；必须同时启用遍历子目录。</source>
        <translation>Rebuilds the subfolders in the destination, e.g. Files/Courses → Images/Courses. Needs Include subfolders.</translation>
    </message>
    <message>
        <source>图片格式</source>
        <translation>Image format</translation>
    </message>
    <message>
        <source>选择输出图片格式；文字推荐 PNG，分享可选 JPEG。JPEG/WebP 会按格式及内存上限自动分段。</source>
        <translation>Format of the images: PNG for crisp text, JPEG for sharing. JPEG/WebP are split into parts by their format and memory limits.</translation>
    </message>
    <message>
        <source>尺寸方式</source>
        <translation>Sizing</translation>
    </message>
    <message>
        <source>统一宽度适合长图阅读，例如 1200 px；按 DPI 保持纸张尺寸比例，例如 150 DPI。</source>
        <translation>Fixed width suits reading long images, e.g. 1200 px; By DPI keeps the paper sizes in proportion, e.g. 150 DPI.</translation>
    </message>
    <message>
        <source>页面宽度</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>设置每页的像素宽度，例如 1200 或 1600；不含外边距，只在统一宽度模式生效。</source>
        <translation>Width of every page in pixels, e.g. 1200 or 1600, outer margin not included. Used with Fixed width only.</translation>
    </message>
    <message>
        <source>渲染精度</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>按 DPI 模式的渲染精度，例如 150；统一宽度时仅作为 PNG/JPEG 分辨率元数据，不增加实际像素。</source>
        <translation>Rendering resolution for By DPI, e.g. 150. With Fixed width it is only written into PNG/JPEG metadata and adds no pixels.</translation>
    </message>
    <message>
        <source>图片质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>JPEG/WebP 的压缩质量，例如 92；越高文件越大，对 PNG 无效，不能修复原图模糊。</source>
        <translation>Compression quality of JPEG/WebP, e.g. 92. Higher means larger files; no effect on PNG, and it cannot sharpen a blurry source.</translation>
    </message>
    <message>
        <source>页间距</source>
        <translation>Page gap</translation>
    </message>
    <message>
        <source>相邻页面之间的空隙，例如 16；0 为紧密拼接，以最终输出像素计算。</source>
        <translation>Space between neighboring pages in output pixels, e.g. 16; 0 joins them edge to edge.</translation>
    </message>
    <message>
        <source>外边距</source>
        <translation>Outer margin</translation>
    </message>
    <message>
        <source>整幅长图四周的外边距，例如 16；每侧均加此像素数，分段时不重复添加。</source>
        <translation>Margin around the whole long image, e.g. 16 pixels on every side; not repeated on each part.</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>设置页间距和外边距颜色，例如浅灰或白色；不会替换文档纸张颜色。</source>
        <translation>Color of the page gaps and outer margin, e.g. light gray or white; the paper color of the document stays.</translation>
    </message>
    <message>
        <source>分段高度</source>
        <translation>Part height</translation>
    </message>
    <message>
        <source>0 · 不限高</source>
        <translation>0 · no limit</translation>
    </message>
    <message>
        <source>单张图片最大高度，例如 15000；0 不主动限高。格式与内存限制仍有效，分段内容连续但可能跨页。</source>
        <translation>Greatest height of one image, e.g. 15000; 0 sets no limit of its own. Format and memory limits still apply; parts continue one another but may split a page.</translation>
    </message>
    <message>
        <source>图像内存</source>
        <translation>Image memory</translation>
    </message>
    <message>
        <source>限制图像编码缓冲，例如 256 MB；JPEG/WebP 会据此分段，不是整个程序或排版引擎的总内存上限。</source>
        <translation>Limits the image encoding buffer, e.g. 256 MB; JPEG/WebP are split into parts by it. Not a limit on the memory of the whole program or the layout engine.</translation>
    </message>
    <message>
        <source>名称后缀</source>
        <translation>Name suffix</translation>
    </message>
    <message>
        <source>可选，如 _长图</source>
        <translation>Optional, e.g. _long</translation>
    </message>
    <message>
        <source>追加到原文件名，例如 _长图；留空保留原名，重名时自动加数字，无需输入扩展名。</source>
        <translation>Added to the original file name, e.g. _long; leave empty to keep the name. Taken names get a number; no extension needed.</translation>
    </message>
    <message>
        <source>页码范围</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>全部页，如 1-5,8,10-</source>
        <translation>All pages, e.g. 1-5,8,10-</translation>
    </message>
    <message>
        <source>选择输出页码，从 1 开始；如 1-5,8,10-。留空全部页，超出末页截断，没有匹配页则失败。</source>
        <translation>Pages to convert, counted from 1, e.g. 1-5,8,10-. Empty means all pages; pages past the end are dropped, and a document with no matching page fails.</translation>
    </message>
    <message>
        <source>排版纸张</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>文本、网页和电子书的排版纸张，例如 A4；原 PDF 和 Office 引擎保留文档自己的纸张设置。</source>
        <translation>Paper for laying out text, web pages and e-books, e.g. A4. PDFs and the Office engines keep the paper of the document.</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>横向纸张</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>将排版纸张改为横向，适合宽表格；只影响文本、网页、内置 DOCX 和可重排电子书。</source>
        <translation>Turns the paper to landscape for wide tables; affects text, web pages, built-in DOCX and reflowable e-books only.</translation>
    </message>
    <message>
        <source>页边距</source>
        <translation>Page margins</translation>
    </message>
    <message>
        <source>文本、网页和内置 DOCX 的纸张页边距，例如 15 mm；不同于图片外边距，过大会压缩正文。</source>
        <translation>Paper margins for text, web pages and built-in DOCX, e.g. 15 mm. Not the outer margin of the image; large values squeeze the text.</translation>
    </message>
    <message>
        <source>默认字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>文本及网页默认字体，例如 Microsoft YaHei；网页局部样式可能覆盖，PDF/Office 原字体不修改。</source>
        <translation>Default font of text and web pages, e.g. Microsoft YaHei. Styles of a web page may override it; PDF/Office fonts are left alone.</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Font size</translation>
    </message>
    <message>
        <source>文本、网页默认字号及电子书字号，例如 12 pt；原 PDF 和 Office 排版不受此项影响。</source>
        <translation>Default font size of text, web pages and e-books, e.g. 12 pt; PDF and Office layouts are not affected.</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source> 倍</source>
        <translation> ×</translation>
    </message>
    <message>
        <source>文本及网页默认行距，例如 1.35 倍；较大行距更疏朗，也会增加页数，网页可有自身样式。</source>
        <translation>Default line spacing of text and web pages, e.g. 1.35 ×. More spacing reads more airily but adds pages; web pages may have their own styles.</translation>
    </message>
    <message>
        <source>文本编码</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>TXT/HTML 编码，默认自动；中文乱码可试 GB18030，繁体旧资料可试 Big5，编码错误不会静默丢字。</source>
        <translation>Encoding of TXT/HTML, detected by default. For garbled Chinese try GB18030, for older Traditional Chinese Big5; a wrong encoding never drops characters silently.</translation>
    </message>
    <message>
        <source>文档密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>加密文档时填写</source>
        <translation>For encrypted documents</translation>
    </message>
    <message>
        <source>同批 PDF 或 Word 引擎文档的打开密码；普通文档留空，密码不记忆、不写入报告。</source>
        <translation>Password that opens the PDFs or Word-engine documents of this batch; leave empty for ordinary documents. Never remembered or written to the report.</translation>
    </message>
    <message>
        <source>Office 引擎</source>
        <translation>Office engine</translation>
    </message>
    <message>
        <source>自动优先 Word、再 LibreOffice、最后内置 DOCX；精确排版选 Word/LibreOffice，PPT/XLS 等需 LibreOffice。</source>
        <translation>Automatic tries Word, then LibreOffice, then built-in DOCX. Choose Word/LibreOffice for an exact layout; PPT/XLS and the like need LibreOffice.</translation>
    </message>
    <message>
        <source>自动查找 soffice.exe</source>
        <translation>Auto (soffice.exe)</translation>
    </message>
    <message>
        <source>LibreOffice 可执行程序路径；通常留空，例如 C:\Program Files\LibreOffice\program\soffice.exe。</source>
        <translation>Path of the LibreOffice program, usually left empty, e.g. C:\Program Files\LibreOffice\program\soffice.exe.</translation>
    </message>
    <message>
        <source>浏览器</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>自动查找 Edge / Chrome</source>
        <translation>Auto (Edge / Chrome)</translation>
    </message>
    <message>
        <source>HTML 和内置 DOCX 所需的 msedge.exe 或 chrome.exe；通常留空自动识别，不要填写网页地址。</source>
        <translation>The msedge.exe or chrome.exe that HTML and built-in DOCX need; usually left empty to find it. Not a web address.</translation>
    </message>
    <message>
        <source>网页等待</source>
        <translation>Page wait</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>网页动态内容等待时间，例如 2–5 秒；需登录、点击或滚动才能出现的内容不会自动补全。</source>
        <translation>Time given to dynamic web content to load, e.g. 2–5 s. Content that needs a login, a click or scrolling will not appear.</translation>
    </message>
    <message>
        <source>远程资源</source>
        <translation>Remote content</translation>
    </message>
    <message>
        <source>允许网页联网</source>
        <translation>Allow network access</translation>
    </message>
    <message>
        <source>加载网页远程图片、字体和样式时勾选；默认只处理本地资源，开启后网页可以访问网络。</source>
        <translation>Tick to load remote images, fonts and styles of web pages. By default only local files are used; when ticked, pages can reach the network.</translation>
    </message>
    <message>
        <source>单文件时限</source>
        <translation>Time limit</translation>
    </message>
    <message>
        <source>0 · 不限时</source>
        <translation>0 · no limit</translation>
    </message>
    <message>
        <source>每个文档的处理时限，例如 600 秒；超时记录失败后继续，0 不限时，大文件可提高时限。</source>
        <translation>Time limit per document, e.g. 600 s. A document over time is marked failed and the batch goes on; 0 means no limit. Raise it for large files.</translation>
    </message>
    <message>
        <source>生成报告</source>
        <translation>Write report</translation>
    </message>
    <message>
        <source>保存逐文档 CSV 明细，包括结果和失败原因；例如批量归档后核对，报告自动避开已有同名文件。</source>
        <translation>Saves a CSV conversion report with a line per document, its result and any failure reason, e.g. to check an archived batch. Never replaces an existing file.</translation>
    </message>
    <message>
        <source>完成后打开目录</source>
        <translation>Open folder when done</translation>
    </message>
    <message>
        <source>全部处理结束且有成功结果时，自动打开保存目录；停止或任务异常时不自动打开。</source>
        <translation>Opens the destination folder when the batch has ended with at least one success; not after Stop or a failed batch.</translation>
    </message>
    <message>
        <source>格式筛选</source>
        <translation>File types</translation>
    </message>
    <message>
        <source>筛选本次需要处理的格式，例如只处理 PDF；同样作用于手动选择的文件，不会修改源文件。</source>
        <translation>Which formats this batch converts, e.g. PDF only; applies to files chosen one by one too. Source documents are never changed.</translation>
    </message>
    <message>
        <source>输入或拖入文档 / 文件夹；多个路径用英文分号分隔</source>
        <translation>Type or drop documents / folders; separate several paths with ;</translation>
    </message>
    <message>
        <source>选择待转换文档或文件夹；多路径用英文分号分隔，例如 D:\资料;E:\合同.pdf。拖入替换，Ctrl+拖入追加。</source>
        <translation>Source documents or folders to convert; separate several paths with semicolons, e.g. D:\Files;E:\Contract.pdf. Dropping replaces, Ctrl+drop adds.</translation>
    </message>
    <message>
        <source>输入或拖入保存文件夹；可与源文件位于同一目录</source>
        <translation>Type or drop the destination folder; it may hold the sources</translation>
    </message>
    <message>
        <source>填写一个保存目录，例如 E:\长图；支持拖入文件夹，新目录会自动创建，已有图片不会覆盖。</source>
        <translation>One destination folder, e.g. E:\Images; a folder can be dropped here. A new folder is created; existing images are never overwritten.</translation>
    </message>
    <message>
        <source>选择单个/多个文件或文件夹；也可选择追加以保留当前输入。</source>
        <translation>Choose one or more files or a folder; the Add entries keep what is already there.</translation>
    </message>
    <message>
        <source>选择输出文件夹，例如 E:\长图；不会修改源文档。</source>
        <translation>Choose the destination folder, e.g. E:\Images; source documents are not changed.</translation>
    </message>
    <message>
        <source>按图片输出、排版范围和转换任务切换参数；切换选项卡不会丢失设置。</source>
        <translation>Settings by image output, layout &amp; range, and conversion; switching tabs keeps every setting.</translation>
    </message>
    <message>
        <source>设置图片格式、清晰度、边距、分段和命名。</source>
        <translation>Image format, sharpness, margins, parts and names.</translation>
    </message>
    <message>
        <source>设置选页、文本及网页排版；原始 PDF 和 Office 页面设置保留。</source>
        <translation>Page selection and the layout of text and web pages; PDF and Office page setups are kept.</translation>
    </message>
    <message>
        <source>设置 Office 引擎、网页、筛选、内存和单文件时限。</source>
        <translation>Office engine, web pages, file types, memory and the time limit per document.</translation>
    </message>
    <message>
        <source>选择对应转换程序；例如 soffice.exe、msedge.exe 或 chrome.exe，通常可留空自动查找。</source>
        <translation>Choose the program, e.g. soffice.exe, msedge.exe or chrome.exe; usually left empty to find it.</translation>
    </message>
    <message>
        <source>恢复所有参数默认值；保留源路径与保存路径，处理中不可使用。</source>
        <translation>Restores every setting to its default, keeping the source and destination paths; not while converting.</translation>
    </message>
    <message>
        <source>按当前路径和参数开始批量转换；处理时锁定设置，已有文件自动编号保护。</source>
        <translation>Converts with the current paths and settings; settings are locked meanwhile, and existing files are protected by numbered names.</translation>
    </message>
    <message>
        <source>停止当前任务并清理未完成临时文件；已完成图片保留，结束外部排版可能需要数秒。</source>
        <translation>Stops the batch and removes unfinished temporary files; finished images stay. Ending an external layout engine may take a few seconds.</translation>
    </message>
    <message>
        <source>当前任务阶段；扫描时进度为 0%，处理后显示综合进度，完成后请同时查看失败数。</source>
        <translation>Stage of the batch. Progress shows 0% while scanning, then the overall progress; when done, check the failed count too.</translation>
    </message>
    <message>
        <source>已处理文件和当前文件的综合百分比；100% 表示队列结束，并不代表每个文档都成功。</source>
        <translation>Overall percentage of finished documents and the current one; 100% means the queue has ended, not that every document succeeded.</translation>
    </message>
    <message>
        <source>打开当前保存目录查看结果；目录不存在时会提示，处理中也可使用。</source>
        <translation>Opens the destination folder to see the results, also while converting; says so when the folder does not exist.</translation>
    </message>
    <message>
        <source>保存当前最多 200 条日志为 TXT；完整逐文档结果请使用生成报告功能。</source>
        <translation>Saves the log (at most 200 lines) as TXT; for full results per document use Write report.</translation>
    </message>
    <message>
        <source>仅清除当前日志显示，不删除图片或 CSV 报告；后续日志继续显示。</source>
        <translation>Clears the log view only; images and CSV reports stay, and new lines keep coming.</translation>
    </message>
    <message>
        <source>路径设置</source>
        <translation>Paths</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>选择文件（可多选）</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>追加文件（可多选）</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>追加文件夹</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>%1；文件选择窗口可按 Ctrl 或 Shift 多选。</source>
        <translation>%1; hold Ctrl or Shift in the file dialog to pick several.</translation>
    </message>
    <message>
        <source>待处理</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>保存到</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>参数及控制</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>图片输出</source>
        <translation>Image output</translation>
    </message>
    <message>
        <source>排版与范围</source>
        <translation>Layout &amp; range</translation>
    </message>
    <message>
        <source>转换与任务</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>选择%1程序</source>
        <translation>Choose the %1 program</translation>
    </message>
    <message>
        <source>进度及日志</source>
        <translation>Progress &amp; log</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>总进度</source>
        <translation>Overall progress</translation>
    </message>
    <message>
        <source>等待选择文档</source>
        <translation>Waiting for documents</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>打开目录</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>导出日志</source>
        <translation>Export log</translation>
    </message>
    <message>
        <source>清空日志</source>
        <translation>Clear log</translation>
    </message>
    <message>
        <source>选择一个或多个文档</source>
        <translation>Choose one or more documents</translation>
    </message>
    <message>
        <source>选择待处理文件夹</source>
        <translation>Choose a source folder</translation>
    </message>
    <message>
        <source>选择保存目录</source>
        <translation>Choose the destination folder</translation>
    </message>
    <message>
        <source>可执行程序 (*.exe);;所有文件 (*)</source>
        <translation>Programs (*.exe);;All files (*)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>选择转换引擎程序</source>
        <translation>Choose the engine program</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存位置请拖入一个文件夹。</source>
        <translation>Drop one folder as the destination.</translation>
    </message>
    <message>
        <source>正在建立任务…</source>
        <translation>Setting up the batch…</translation>
    </message>
    <message>
        <source>正在停止当前文档并清理临时输出，请稍候…</source>
        <translation>Stopping the current document and removing its temporary output, please wait…</translation>
    </message>
    <message>
        <source>报告已保存：%1</source>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>等待选择保存目录</source>
        <translation>Waiting for a destination folder</translation>
    </message>
    <message>
        <source>准备就绪，点击“开始”转换</source>
        <translation>Ready: press Start to convert</translation>
    </message>
    <message>
        <source>保存目录尚不存在，请先选择目录或开始转换。</source>
        <translation>The destination folder does not exist yet. Choose a folder or start converting first.</translation>
    </message>
    <message>
        <source>无法打开目录：%1</source>
        <translation>Could not open the folder: %1</translation>
    </message>
    <message>
        <source>导出最近 200 条日志</source>
        <translation>Export the latest 200 log lines</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>导出日志失败：%1</source>
        <translation>Could not export the log: %1</translation>
    </message>
    <message>
        <source>%1/%2 个 · %3 · %4</source>
        <translation>%1/%2 · %3 · %4</translation>
    </message>
    <message>
        <source>成功 %1 · 失败 %2 · 输出 %3 张</source>
        <translation>%1 succeeded · %2 failed · %3 images</translation>
    </message>
    <message>
        <source>无法启动：无法连接图形显示（%1）。请在桌面环境中启动 Tessvane，或用 tessvane-batch 在命令行转换文档。</source>
        <translation>Cannot start: could not connect to the display (%1). Start Tessvane from a desktop session, or convert documents on the command line with tessvane-batch.</translation>
    </message>
    <message>
        <source>，</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>无法启动：没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中启动 Tessvane，或用 tessvane-batch 在命令行转换文档。</source>
        <translation>Cannot start: no display is available (DISPLAY is not set). Start Tessvane from a desktop session, or convert documents on the command line with tessvane-batch.</translation>
    </message>
    <message>
        <source>缺少运行依赖：%1
请确认 Qt 5 及其平台插件、MuPDF、libjpeg、libwebp、zlib 等运行库已正确安装或打包。</source>
        <translation>A runtime component is missing: %1
Make sure Qt 5 with its platform plugins, MuPDF, libjpeg, libwebp, zlib and the other runtime libraries are installed or packaged correctly.</translation>
    </message>
    <message>
        <source>Tessvane 因错误而结束：%1</source>
        <translation>Tessvane ended because of an error: %1</translation>
    </message>
    <message>
        <source>使用说明 · %1</source>
        <translation>Guide · %1</translation>
    </message>
    <message>
        <source>完整操作教程，可滚动阅读或选择复制；下方二维码始终显示。</source>
        <translation>The complete guide: scroll to read or select to copy; the codes below always stay in view.</translation>
    </message>
    <message>
        <source>觉得软件不错，打赏一下吧。</source>
        <translation>Like Tessvane? Leave a tip.</translation>
    </message>
    <message>
        <source>BUG反馈，程序定制。</source>
        <translation>Bug reports and custom programs.</translation>
    </message>
    <message>
        <source>二维码暂不可用</source>
        <translation>Code not available</translation>
    </message>
    <message>
        <source>使用手机扫码：%1</source>
        <translation>Scan with your phone: %1</translation>
    </message>
    <message>
        <source>长图预览</source>
        <translation>Long image preview</translation>
    </message>
    <message>
        <source>双击图片，用系统的看图程序打开。</source>
        <translation>Double-click the image to open it in the system image viewer.</translation>
    </message>
    <message>
        <source>部分</source>
        <translation>Part</translation>
    </message>
    <message>
        <source>用看图程序打开</source>
        <translation>Open in viewer</translation>
    </message>
    <message>
        <source>用系统的看图程序打开这张图片。</source>
        <translation>Open this image in the system image viewer.</translation>
    </message>
    <message>
        <source>预览 · %1</source>
        <translation>Preview · %1</translation>
    </message>
    <message>
        <source>正在准备预览…</source>
        <translation>Preparing the preview…</translation>
    </message>
    <message>
        <source>无法读取图片：%1</source>
        <translation>Cannot read the image: %1</translation>
    </message>
    <message>
        <source>%1 · %2 × %3 像素</source>
        <translation>%1 · %2 × %3 px</translation>
    </message>
    <message>
        <source>实时保留最近 200 条日志；红色表示错误、黄色表示提醒。可选择复制，完整结果查看 CSV 报告。点击路径打开目录或文件，点击“预览”查看该文档的长图。</source>
        <translation>The latest 200 log lines, live; red for errors, yellow for warnings. Select to copy; the CSV report has the full results. Click a path to open its folder or file, &quot;Preview&quot; to see that document&apos;s long image.</translation>
    </message>
    <message>
        <source>查看最近一个文档的长图；其他文档请点击日志里“保存”行后的“预览”。双击图片用系统的看图程序打开。</source>
        <translation>See the long image of the last document; for another document click &quot;Preview&quot; after its &quot;Saved&quot; line in the log. Double-click the image to open it in the system image viewer.</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>无法打开：%1</source>
        <translation>Cannot open: %1</translation>
    </message>
    <message>
        <source>裁掉空白纸面：off 不裁，end 末页止于内容下方（加页间距），pages 每页上下裁到内容并各留 8 像素纸面</source>
        <translation>Trim empty paper: off keeps pages whole, end ends the last page below its content (plus the page gap), pages cuts every page to its content with 8 pixels of paper above and below</translation>
    </message>
    <message>
        <source>不裁剪</source>
        <translation>No trimming</translation>
    </message>
    <message>
        <source>裁掉末页空白</source>
        <translation>Trim last page</translation>
    </message>
    <message>
        <source>逐页裁掉空白</source>
        <translation>Trim every page</translation>
    </message>
    <message>
        <source>空白裁剪</source>
        <translation>Trim paper</translation>
    </message>
    <message>
        <source>裁掉纸面上下的空白，例如单行文本不再占满整页；末页止于内容下方加页间距，逐页裁剪时每页上下各留 8 px 纸面，宽度不变。</source>
        <translation>Cuts the empty paper above and below the content, so a one-line text no longer fills a whole page: with Trim last page, the last page ends below its content plus the page gap; with Trim every page, each page keeps 8 px of paper above and below. Widths stay the same.</translation>
    </message>
    <message>
        <source>报告文件已不存在：%1</source>
        <translation>The report file no longer exists: %1</translation>
    </message>
    <message>
        <source>目标文件夹是指向不存在位置的链接：%1</source>
        <translation>The destination folder is a link to a place that does not exist: %1</translation>
    </message>
    <message>
        <source> 等 %1 个文件</source>
        <translation> and others, %1 files in all</translation>
    </message>
    <message>
        <source>上次中断的转换已完整发布，图片保留：%1</source>
        <translation>An interrupted conversion had published all its images; they are kept: %1</translation>
    </message>
    <message>
        <source>上次中断的转换未完成发布，已撤回其图片：%1</source>
        <translation>An interrupted conversion had not finished publishing; its images were withdrawn: %1</translation>
    </message>
    <message>
        <source>无法收尾上次中断的转换 %1：%2</source>
        <translation>Could not finish an interrupted conversion in %1: %2</translation>
    </message>
    <message>
        <source>不是文件或文件夹，已忽略：%1</source>
        <translation>Neither a file nor a folder, skipped: %1</translation>
    </message>
    <message>
        <source>不是文件或文件夹，无法转换。</source>
        <translation>Neither a file nor a folder; it cannot be converted.</translation>
    </message>
    <message>
        <source>路径不存在。</source>
        <translation>The path does not exist.</translation>
    </message>
    <message>
        <source>无法读取目录：%1</source>
        <translation>Cannot read the folder: %1</translation>
    </message>
    <message>
        <source>%1：转换进程未报告结果，但图片已完整发布，予以保留：%2</source>
        <translation>%1: the conversion process did not report its result, but all its images were published; they are kept: %2</translation>
    </message>
    <message>
        <source>文件为空（0 字节），没有可转换的内容。</source>
        <translation>The file is empty (0 bytes); there is nothing to convert.</translation>
    </message>
    <message>
        <source>文档已损坏或不完整，无法打开。（MuPDF：%1）</source>
        <translation>The document is damaged or incomplete and cannot be opened. (MuPDF: %1)</translation>
    </message>
    <message>
        <source>数据库错误：%1（%2 所在的磁盘已满）</source>
        <translation>Database error: %1 (the disk holding %2 is full)</translation>
    </message>
    <message>
        <source>跳过：%1 已在上次转换成功，图片都在</source>
        <translation>Skipped: %1 was converted by the last run and its images are all there</translation>
    </message>
    <message>
        <source>分片数不同的报告未合并：%1</source>
        <translation>A report of another shard count was not merged: %1</translation>
    </message>
    <message>
        <source>分片 %1/%2 有多份报告，只合并最新的一份；未合并：%3</source>
        <translation>Shard %1/%2 has several reports; only the newest is merged. Not merged: %3</translation>
    </message>
    <message>
        <source>缺少分片 %1/%2 的报告。</source>
        <translation>The report of shard %1/%2 is missing.</translation>
    </message>
    <message>
        <source>跳过输出目录中同一分片最新报告记为成功、且图片都还在的文档，报告中记为“跳过”：重试一个已经跑过的分片时不重复转换</source>
        <translation>skip the documents that the newest report of the same shard in the output folder records as converted and whose images are all still there, reported as “skipped”: retrying a shard that ran before converts nothing twice</translation>
    </message>
    <message>
        <source>有文档失败，或批次异常结束；--merge-reports 时缺少某个分片的报告（其余照样合并），或有报告读不出（什么都没有写）</source>
        <translation>a document failed, or the batch ended abnormally; with --merge-reports: the report of a shard is missing (the others are merged all the same), or a report could not be read (nothing was written)</translation>
    </message>
</context>
</TS>
