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
        <source>有文档失败，或批次异常结束；--merge-reports 时有报告读不出（什么都没有写）</source>
        <translation>a document failed, or the batch ended abnormally; with --merge-reports, a report could not be read (nothing was written)</translation>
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
</context>
</TS>
