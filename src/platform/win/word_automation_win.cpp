/*
 * Exports a document to PDF by driving Word through late-bound COM, with members looked up by name
 * at run time in invoke. Variant and Dispatch own the values and references that pass through it,
 * while WordSession owns the COM apartment and the running Word. word_export_pdf creates the
 * session first, then starts Word, applies its settings, opens the document and exports it, asking
 * the observer between the long steps whether to stop. A failure at any step leaves by exception,
 * and the session's destructor does the clean-up.
 */
#ifdef _WIN32
#include "base/errors.h"
#include "base/plain_text.h"
#include "platform/utf8_path.h"
#include "platform/win/win_error.h"
#include "platform/word_automation.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

namespace tessvane {

namespace {

// Word's constants used here.
constexpr long wd_do_not_save_changes = 0;
constexpr long wd_alerts_none = 0;
constexpr long mso_automation_security_force_disable = 3;
constexpr long wd_export_format_pdf = 17;
constexpr long wd_export_optimize_for_print = 0;
constexpr long wd_export_all_document = 0;
constexpr long wd_export_document_content = 0;
constexpr long wd_export_create_no_bookmarks = 0;

// The cast keeps the HRESULT's bits, so a failure without a system text is shown as a positive
// decimal number.
std::string com_error(const std::string& what, HRESULT hr) {
    return what + ": " + windows_error_message(static_cast<unsigned long>(hr));
}

// An owned VARIANT, cleared on destruction.
class Variant {
public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    // Takes the bits over and resets the source to VT_EMPTY, so that only one of the two frees the
    // string or releases the object.
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }

    static Variant boolean(bool on) {
        Variant v;
        v.value_.vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot be assigned directly.
        v.value_.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }
    static Variant integer(long number) {
        Variant v;
        v.value_.vt = VT_I4;
        v.value_.lVal = number;
        return v;
    }
    static Variant text(const std::string& utf8) {
        Variant v;
        const std::wstring wide = utf8_to_wide(utf8);
        v.value_.vt = VT_BSTR;
        // Passing the length keeps any embedded NUL, and empty text still gives an allocated
        // string, so null can only mean lack of memory.
        v.value_.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (v.value_.bstrVal == nullptr) {
            throw std::bad_alloc();
        }
        return v;
    }

    VARIANT* get() { return &value_; }
    const VARIANT& operator*() const { return value_; }

private:
    VARIANT value_;
};

// An owned IDispatch reference.
class Dispatch {
public:
    Dispatch() = default;
    // Takes over a reference the caller already owns and does not call AddRef. A pointer borrowed
    // from a Variant needs its own AddRef first.
    explicit Dispatch(IDispatch* object) : object_(object) {}
    ~Dispatch() { reset(); }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    Dispatch(Dispatch&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Dispatch& operator=(Dispatch&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return object_ != nullptr; }
    IDispatch* get() const { return object_; }
    void reset() {
        if (object_ != nullptr) {
            // The member is cleared before Release runs, so a repeated reset finds null and cannot
            // release twice.
            std::exchange(object_, nullptr)->Release();
        }
    }

private:
    IDispatch* object_ = nullptr;
};

// The name is only borrowed and must outlive the invoke call; the callers pass string literals.
// The Variant makes the struct move-only, which is why argument lists are built with push_back and
// not from an initializer list.
struct NamedArgument {
    const wchar_t* name;
    Variant value;
};

// Late-bound call of `member` on `object` with named arguments (or, for a property put, the
// new value as the only argument). Throws Error with the automation error's description.
Variant invoke(const Dispatch& object, const wchar_t* member, WORD flags,
               std::vector<NamedArgument> arguments = {}, std::vector<Variant> positional = {}) {
    // Member and parameter names are resolved in one lookup, since parameter ids have meaning only
    // for their member. ids[0] is then the member and ids[i + 1] belongs to arguments[i]; one
    // unknown name fails the whole call.
    std::vector<LPOLESTR> names;
    names.push_back(const_cast<LPOLESTR>(member));
    for (const auto& a : arguments) {
        names.push_back(const_cast<LPOLESTR>(a.name));
    }
    std::vector<DISPID> ids(names.size());
    HRESULT hr = object.get()->GetIDsOfNames(
        IID_NULL, names.data(), static_cast<UINT>(names.size()), LOCALE_USER_DEFAULT, ids.data());
    const std::string what = "Microsoft Word: " + wide_to_utf8(member);
    if (FAILED(hr)) {
        throw Error(com_error(what, hr));
    }

    // Named arguments pair rgvarg[i] with rgdispidNamedArgs[i]; positional ones follow them
    // in reverse order.
    std::vector<VARIANTARG> values;
    std::vector<DISPID> named;
    // The VARIANTs are copied bit by bit and stay owned by `arguments` and `positional`, which
    // live until the function returns. Clearing the copies as well would free strings twice.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        values.push_back(*arguments[i].value);
        named.push_back(ids[i + 1]);
    }
    // With named A and B and positional x and y, the array becomes A, B, y, x, with cArgs 4 and
    // cNamedArgs 2.
    for (auto it = positional.rbegin(); it != positional.rend(); ++it) {
        values.push_back(**it);
    }
    DISPID put_id = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{};
    parameters.rgvarg = values.empty() ? nullptr : values.data();
    parameters.cArgs = static_cast<UINT>(values.size());
    // COM expects the new value of a property to be marked with DISPID_PROPERTYPUT as its one
    // named argument. The ids in `named` are not used here, so a put passes its value as
    // positional.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        parameters.rgdispidNamedArgs = &put_id;
        parameters.cNamedArgs = 1;
    } else {
        parameters.rgdispidNamedArgs = named.empty() ? nullptr : named.data();
        parameters.cNamedArgs = static_cast<UINT>(named.size());
    }

    Variant result;
    EXCEPINFO exception{};
    UINT bad_argument = 0;
    hr = object.get()->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                              result.get(), &exception, &bad_argument);
    if (hr == DISP_E_EXCEPTION) {
        // A server may postpone filling in the details; the callback has to run before any field
        // is read.
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        std::string description;
        if (exception.bstrDescription != nullptr) {
            description = wide_to_utf8(exception.bstrDescription);
        }
        // scode is zero when the server reported a wCode instead; DISP_E_EXCEPTION then stands in
        // for it.
        const HRESULT code = exception.scode != 0 ? exception.scode : hr;
        // The caller of Invoke owns these three strings. They are freed after the description has
        // been copied and before the throw; SysFreeString accepts null.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw Error(description.empty() ? com_error(what, code) : description);
    }
    if (FAILED(hr)) {
        throw Error(com_error(what, hr));
    }
    return result;
}

void put(const Dispatch& object, const wchar_t* property, Variant value) {
    // A braced list would have to copy its elements, and Variant cannot be copied.
    std::vector<Variant> only;
    only.push_back(std::move(value));
    invoke(object, property, DISPATCH_PROPERTYPUT, {}, std::move(only));
}

Dispatch get_object(const Dispatch& object, const wchar_t* property) {
    Variant value = invoke(object, property, DISPATCH_PROPERTYGET);
    if ((*value).vt != VT_DISPATCH || (*value).pdispVal == nullptr) {
        throw Error(plain_text(QT_TRANSLATE_NOOP("Texts", "Microsoft Word: %1 不是自动化对象。"),
                               {wide_to_utf8(property)}));
    }
    IDispatch* object_pointer = (*value).pdispVal;
    // `value` releases its own reference on return, so the returned Dispatch needs a second one.
    object_pointer->AddRef();
    return Dispatch(object_pointer);
}

// The COM apartment, Word and its document, undone in the required order whatever happens:
// close the document and quit Word without saving (errors ignored), release both references,
// uninitialise COM.
class WordSession {
public:
    WordSession() {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE, for a thread already initialised in the same mode, counts as success and still
        // needs its CoUninitialize. On failure the constructor throws, the destructor does not
        // run, and no unmatched CoUninitialize follows.
        if (FAILED(hr)) {
            throw Error(plain_text(word_automation_unavailable));
        }
    }
    ~WordSession() {
        end_without_saving(document, L"Close");
        end_without_saving(application, L"Quit");
        // Released by hand because members are destroyed only after the destructor's body, which
        // would be after CoUninitialize.
        document.reset();
        application.reset();
        CoUninitialize();
    }
    WordSession(const WordSession&) = delete;
    WordSession& operator=(const WordSession&) = delete;

    // Both start empty and are filled as the export proceeds; clean-up skips whichever was never
    // reached.
    Dispatch application;
    Dispatch document;

private:
    // Calls `method`(wdDoNotSaveChanges) on the object if there is one, ignoring any error.
    static void end_without_saving(const Dispatch& object, const wchar_t* method) noexcept {
        if (!object) {
            return;
        }
        try {
            std::vector<Variant> save;
            // Passed by position: SaveChanges is the first parameter of both Close and Quit.
            save.push_back(Variant::integer(wd_do_not_save_changes));
            invoke(object, method, DISPATCH_METHOD, {}, std::move(save));
        } catch (...) {
            // Clean-up goes on: the references are released and COM uninitialised regardless.
        }
    }
};

Dispatch start_word() {
    CLSID word_class{};
    HRESULT hr = CLSIDFromProgID(L"Word.Application", &word_class);
    if (FAILED(hr)) {
        throw Error(com_error("Microsoft Word", hr));
    }
    IDispatch* object = nullptr;
    // A local server runs in its own process, which is why report_process can hand out a separate
    // process id. The reference received here passes to the returned Dispatch.
    hr = CoCreateInstance(word_class, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object));
    if (FAILED(hr) || object == nullptr) {
        throw Error(com_error("Microsoft Word", hr));
    }
    return Dispatch(object);
}

// Goes from Word's window handle to the owning process id and passes that to the observer. This is
// best effort: a missing Hwnd property, a failed conversion or an unknown window just means that
// no id is reported.
void report_process(const Dispatch& application, WordObserver& observer) {
    try {
        Variant handle = invoke(application, L"Hwnd", DISPATCH_PROPERTYGET);
        if (FAILED(VariantChangeType(handle.get(), handle.get(), 0, VT_I4))) {
            return;
        }
        // Window handles carry only 32 significant bits, so a VT_I4 is enough; INT_PTR widens it
        // to pointer size.
        const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>((*handle).lVal));
        DWORD pid = 0;
        if (GetWindowThreadProcessId(window, &pid) != 0 && pid != 0) {
            observer.word_process(static_cast<std::int64_t>(pid));
        }
    } catch (const Cancelled&) {
        // A stop raised by the observer has to end the export, so it must be caught ahead of the
        // catch-all below.
        throw;
    } catch (...) {
        // Without the id the supervisor cannot end a hung Word; the export goes on.
    }
}

} // namespace

void word_export_pdf(const WordExport& job, WordObserver& observer) {
    // Declared first, so it is destroyed after the other locals, and their references are released
    // while COM is still initialised.
    WordSession session;
    observer.check();
    session.application = start_word();
    // Reported before the calls below, any of which could hang.
    report_process(session.application, observer);

    // These settings must precede Documents.Open, because they govern what Word does while
    // opening.
    put(session.application, L"Visible", Variant::boolean(false));
    put(session.application, L"DisplayAlerts", Variant::integer(wd_alerts_none));
    put(session.application, L"AutomationSecurity",
        Variant::integer(mso_automation_security_force_disable));
    {
        const Dispatch options = get_object(session.application, L"Options");
        put(options, L"UpdateLinksAtOpen", Variant::boolean(false));
        put(options, L"SaveNormalPrompt", Variant::boolean(false));
    }

    observer.opening();
    {
        const Dispatch documents = get_object(session.application, L"Documents");
        // Nobody can answer a dialog in the hidden Word, so ConfirmConversions and
        // NoEncodingDialog are set to keep Open from asking.
        std::vector<NamedArgument> open;
        open.push_back({L"FileName", Variant::text(path_utf8(job.source))});
        open.push_back({L"ConfirmConversions", Variant::boolean(false)});
        open.push_back({L"ReadOnly", Variant::boolean(true)});
        open.push_back({L"AddToRecentFiles", Variant::boolean(false)});
        open.push_back({L"PasswordDocument", Variant::text(job.open_password)});
        open.push_back({L"PasswordTemplate", Variant::text(job.placeholder)});
        open.push_back({L"Revert", Variant::boolean(false)});
        open.push_back({L"WritePasswordDocument", Variant::text(job.placeholder)});
        open.push_back({L"WritePasswordTemplate", Variant::text(job.placeholder)});
        open.push_back({L"Visible", Variant::boolean(false)});
        open.push_back({L"OpenAndRepair", Variant::boolean(true)});
        open.push_back({L"NoEncodingDialog", Variant::boolean(true)});
        Variant opened = invoke(documents, L"Open", DISPATCH_METHOD, std::move(open));
        if ((*opened).vt != VT_DISPATCH || (*opened).pdispVal == nullptr) {
            throw Error(plain_text(
                QT_TRANSLATE_NOOP("Texts", "Microsoft Word: Documents.Open 没有返回文档。")));
        }
        (*opened).pdispVal->AddRef();
        // `opened` keeps its own reference and the AddRef above supplies this one. From here on
        // the session closes the document before it quits Word.
        session.document = Dispatch((*opened).pdispVal);
    }
    observer.check();

    std::vector<NamedArgument> export_arguments;
    export_arguments.push_back({L"OutputFileName", Variant::text(path_utf8(job.target))});
    export_arguments.push_back({L"ExportFormat", Variant::integer(wd_export_format_pdf)});
    export_arguments.push_back({L"OpenAfterExport", Variant::boolean(false)});
    export_arguments.push_back({L"OptimizeFor", Variant::integer(wd_export_optimize_for_print)});
    // The whole document is exported, so no From and To pages are passed.
    export_arguments.push_back({L"Range", Variant::integer(wd_export_all_document)});
    export_arguments.push_back({L"Item", Variant::integer(wd_export_document_content)});
    export_arguments.push_back({L"IncludeDocProps", Variant::boolean(false)});
    export_arguments.push_back({L"KeepIRM", Variant::boolean(false)});
    export_arguments.push_back(
        {L"CreateBookmarks", Variant::integer(wd_export_create_no_bookmarks)});
    export_arguments.push_back({L"DocStructureTags", Variant::boolean(true)});
    // Text in fonts that cannot be embedded is written as a bitmap, which keeps its look.
    export_arguments.push_back({L"BitmapMissingFonts", Variant::boolean(true)});
    export_arguments.push_back({L"UseISO19005_1", Variant::boolean(false)});
    invoke(session.document, L"ExportAsFixedFormat", DISPATCH_METHOD, std::move(export_arguments));
    // A stop noticed only now still throws, although the PDF may already be written; this function
    // does not remove it.
    observer.check();
}

} // namespace tessvane
#endif
