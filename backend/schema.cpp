/*
 * Parses the compact descriptions in tableSpecs into Table objects and turns a Table into the
 * SQLite statements that create it. The first call of Schema::instance() runs the constructor,
 * which splits each description on spaces, sends the pieces through readColumn and readType, and
 * files the result under the table's name; from then on the schema is only read. Table's own
 * methods answer questions about columns, keys and ownership from that parsed data. An unknown
 * type or modifier ends the process during parsing, so it shows on first use of the schema and not
 * in some later request.
 */
#include "schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// The columns of a table in a compact notation: "name:type" followed by modifiers:
// "!" not null, "S" server-only, "F" filled by the server (client value ignored), "T" filled
// and renewed on every write, "H" hidden, "=x" default (now, ident, uuid, a JSON value, or a
// 'quoted text').
struct TableSpec {
    const char16_t *name;
    // Columns are separated by spaces, so no type, modifier or default may contain one: a default
    // such as 'in box' would be cut into two pieces.
    const char16_t *columns;
    // Comma-separated column names without spaces, since splitKey does not trim them. An empty
    // string declares no primary key.
    const char16_t *primaryKey;
    // Each entry is one comma-separated key and becomes one unique index. The list only refers to
    // its elements: they live as long as tableSpecs because the array is initialised in place, but
    // a TableSpec returned from a function would point at dead ones.
    std::initializer_list<const char16_t *> uniqueKeys;
    Rights rights;
    const char16_t *operations; // any of "i", "u", "d"
    bool workspaceOnWrite = false;
    bool ownRowsWrite = false;
};

// Entries are filled by position, so the two trailing flags depend on their order: "false, true"
// on node_comments sets ownRowsWrite, a lone "true" sets workspaceOnWrite. Neighbouring literals
// are joined without a separator, so each piece but the last must end in a space, or two columns
// fuse into one. The order of the columns is kept in the created table and in
// visibleColumnNames().
const TableSpec tableSpecs[] = {
    {u"nodes",
        u"id:text! title:text! body:text kind:text!='task' status:text deadline_time:text "
        u"lane_override:text parent_id:text group_id:text goal_id:text project_id:text project:text "
        u"area:text area_id:text meeting_id:text recurrence_freq:text series_id:text file_path:text "
        u"file_name:text file_mime:text goal_mode:text goal_unit:text stars:int!=0 defer_count:int!=0 "
        u"recurrence_interval:int!=1 estimate_min:int reminder_days:int file_size:int hold:bool!=false "
        u"hard_start:bool!=false tag_ids:text[]!=[] sort_order:real!=0 goal_current:real "
        u"goal_target:real defer_date:ts due_date:ts deadline:ts completed_at:ts created_at:ts!=now "
        u"updated_at:ts!=now touched_at:ts!=now recurrence_anchor:text!='due_date' "
        u"recurrence_until:date goal_start:date goal_end:date workspace_id:text! started_at:tsS "
        u"last_worked_at:tsS worked_min:intS estimate_original_min:intS",
        u"id", {}, Rights::Workspace, u"iud"},
    {u"edges",
        u"id:int!S=ident from_node:text! to_node:text! type:text!='blocks' workspace_id:text! "
        u"created_at:ts!F=now",
        u"id", {}, Rights::Workspace, u"iud"},
    {u"areas", u"id:int!S=ident workspace_id:text! name:text! created_at:ts!F=now", u"id", {}, Rights::Workspace,
        u"iud"},
    {u"projects",
        u"id:text! name:text! color:text icon:text description:text workspace_id:text! "
        u"created_at:ts!F=now updated_at:ts!T=now",
        u"id", {}, Rights::Workspace, u"iud"},
    {u"tags", u"id:text! name:text! icon:text workspace_id:text! created_at:ts!F=now", u"id", {}, Rights::Workspace,
        u"iud"},
    {u"node_comments",
        u"id:text! workspace_id:text! node_id:text! user_id:text author_name:text content:text!='' "
        u"created_at:ts!=now updated_at:ts!=now",
        u"id", {}, Rights::Workspace, u"iud", false, true},
    {u"workday_capacity", u"workspace_id:text! user_id:text! day:date! free_minutes:int! created_at:ts!F=now", u"",
        {u"workspace_id,user_id,day"}, Rights::OwnerWorkspace, u"iud"},
    {u"task_completions",
        u"id:int!S=ident workspace_id:text! user_id:text! node_id:text! completed_at:ts! "
        u"created_at:ts! estimate_min:int is_root:bool!=false project_id:text goal_id:text "
        u"deadline:ts",
        u"id", {}, Rights::Workspace, u""},
    {u"daily_band_plans",
        u"workspace_id:text! user_id:text! day:date! entries:json[]!=[] released:text[]!=[] "
        u"checked:text[]!=[] log:json[]!=[] note:text reviewed_at:ts updated_at:ts!=now "
        u"created_at:ts!F=now",
        u"", {u"workspace_id,user_id,day"}, Rights::OwnerWorkspace, u"iud"},
    {u"workspace_members", u"workspace_id:text! user_id:text! role:text!='owner' created_at:ts!=now", u"",
        {u"workspace_id,user_id"}, Rights::Memberships, u""},
    {u"workspaces",
        u"id:text!S=uuid name:text! color:text!='#0284C7' icon:text created_at:ts!S=now "
        u"work_start_hour:int!S=8 work_end_hour:int!S=18 rail_start_hour:int!S=0 "
        u"rail_end_hour:int!S=24",
        u"id", {}, Rights::Workspaces, u"u"},
    {u"workspace_user_settings",
        u"workspace_id:text! user_id:text! work_start_hour:int!=8 work_end_hour:int!=18 "
        u"rail_start_hour:int!=0 rail_end_hour:int!=24 work_days:int[]!=[1,2,3,4,5] "
        u"updated_at:ts!=now",
        u"", {u"workspace_id,user_id"}, Rights::OwnerWorkspace, u"iud"},
    {u"user_preferences",
        u"user_id:text! updated_at:ts!=now is_dark:bool enable_calendar:bool enable_email:bool "
        u"enable_notes_studio:bool enable_daily_band:bool enable_day_review:bool enable_insights:bool "
        u"enable_list_view:bool enable_inbound_sms:bool enable_inbound_shortcut:bool "
        u"show_chat_bubble:bool throughput_enabled:bool comments_newest_first:bool "
        u"show_today_capacity_outline:bool tile_project_tint:bool vivid_colors:bool "
        u"notes_full_width:bool notes_folders_collapsed:bool nav_expanded:bool "
        u"count_tentative_meetings:bool email_task_reminders:bool email_overdue_digest:bool "
        u"theme_preset:text font_family:text bg_style:text language:text start_section:text "
        u"quick_capture_shortcut:text last_create_mode:text time_zone:text "
        u"inbound_sms_workspace_id:text inbound_shortcut_workspace_id:text primary_color:int "
        u"glow_stops_count:int glow_c1:int glow_c2:int glow_c3:int day_review_min:int "
        u"work_day_minutes:int work_start_hour:int work_end_hour:int notes_folder_width:int "
        u"notes_list_width:int email_notify_hour:int ui_scale:real note_folders:text[] "
        u"nav_order:text[] group_titles:obj group_columns:obj display_name:text avatar_path:text "
        u"update_mails:bool onboarding_hints_seen:text[]=[] onboarding_demo_node_ids:text[]=[] "
        u"onboarding_demo_seeded:bool=false created_at:ts!F=now update_mails_at:tsS",
        u"user_id", {}, Rights::Owner, u"iud"},
    {u"calendar_accounts",
        u"id:text!=uuid user_id:text! workspace_id:text! name:text!='' account_type:text!='caldav' "
        u"server_url:text!='' username:text!='' color:text sync_status:text!='idle' "
        u"error_message:text is_active:bool!=true use_for_availability:bool!=true "
        u"password_secret_id:textS last_synced_at:ts created_at:ts!=now updated_at:ts!=now",
        u"id", {}, Rights::Owner, u"iud", true},
    {u"meetings",
        u"id:text! title:text!='' start_time:ts! end_time:ts! is_all_day:bool!=false "
        u"is_tentative:bool!=false workspace_id:text calendar_account_id:text description:text "
        u"location:text uid:text color:text user_id:text! created_at:ts!F=now updated_at:ts!T=now",
        u"id", {}, Rights::Owner, u"iud", true},
    {u"calendar_events",
        u"id:text! user_id:text! source:text! source_uid:text!='' instance_start:ts starts_at:ts! "
        u"ends_at:ts! synced_at:ts is_all_day:bool!=false is_cancelled:bool!=false "
        u"is_tentative:bool!=false is_recurring:bool!=false subject:text location:text "
        u"organizer_email:text web_link:text graph_event_id:text task_id:text auto_rule_id:text",
        u"id", {}, Rights::Owner, u""},
    {u"google_connections",
        u"id:text!S=uuid user_id:text! google_sub:text!S='' account_email:textS hosted_domain:textS "
        u"scope_granted:textS calendar_ids:text[] use_for_availability:bool!=true last_sync_at:tsS "
        u"last_sync_error:textS created_at:ts!S=now color:text name:text refresh_token_secret_id:textH",
        u"id", {}, Rights::Owner, u"u"},
    {u"m365_connections",
        u"id:text!S=uuid user_id:text! tenant_id:textS account_email:textS "
        u"refresh_token_secret_id:textS scope_granted:textS delta_link:textS last_sync_error:textS "
        u"last_sync_at:tsS created_at:ts!S=now use_for_availability:bool!=true color:text name:text",
        u"id", {u"user_id"}, Rights::Owner, u"ud"},
    {u"calendar_series_rules",
        u"id:text!F=uuid user_id:text! source:text! source_uid:text! workspace_id:text! title:text "
        u"project_id:text body:text series_label:text estimate_min:int!=30 due_offset_min:int!=0 "
        u"lead_days:int!=1 enabled:bool!=true created_at:ts!F=now updated_at:ts!T=now",
        u"id", {u"user_id,source,source_uid"}, Rights::Owner, u"iud", true},
    {u"workspace_account_links",
        u"workspace_id:text! account_kind:text! account_id:text! user_id:text! "
        u"show_in_inbox:bool!=true show_in_calendar:bool!=true created_at:ts!F=now "
        u"updated_at:ts!T=now",
        u"", {u"workspace_id,account_kind,account_id"}, Rights::OwnerWorkspace, u"iud"},
    {u"email_accounts",
        u"id:text!=uuid user_id:text! workspace_id:text! name:text!='' email_address:text!='' "
        u"account_type:text!='imap' server_host:text!='' server_port:int!=993 username:text!='' "
        u"color:text sync_status:text!='idle' use_ssl:bool!=true is_active:bool!=true "
        u"error_message:text password_secret_id:textS last_synced_at:ts created_at:ts!=now "
        u"updated_at:ts!=now",
        u"id", {}, Rights::Owner, u"iud", true},
    {u"email_messages",
        u"id:text! account_id:text! account_name:text!='' account_color:text!='' "
        u"sender_name:text!='' sender_email:text!='' recipient:text!='' subject:text!='' "
        u"snippet:text!='' body_text:text related_node_id:text received_at:ts! "
        u"is_starred:bool!=false has_attachments:bool!=false attachments:json[] links:json[] "
        u"workspace_id:text! user_id:text! created_at:ts!F=now",
        u"id", {}, Rights::Owner, u"iud", true},
    {u"inbound_tokens",
        u"id:text!S=uuid user_id:text! label:text!S='' created_at:ts!S=now last_used_at:tsS "
        u"workspace_id:textS token_hash:text!H",
        u"id", {}, Rights::Owner, u"d"},
    {u"inbound_phone_links",
        u"user_id:text! phone:text!S verified_at:tsS otp_expires_at:tsS workspace_id:textS "
        u"code_hash:textH wrong_attempts:int!H=0 last_sent_at:tsH sends_day:dateH "
        u"sends_today:int!H=0",
        u"user_id", {}, Rights::Owner, u"d"},
    {u"mcp_client_grants",
        u"user_id:text! client_id:text! client_name:text!='' redirect_host:text!='' "
        u"can_write:bool!=false created_at:ts!F=now updated_at:ts!T=now",
        u"", {u"user_id,client_id"}, Rights::Owner, u"iud"},
    {u"app_maintenance",
        u"enabled:bool!=false title:text!='' message:text!='' title_en:text!='' "
        u"message_en:text!='' image_url:text!='' updated_at:ts!=now updated_by:text",
        u"", {}, Rights::PublicRead, u""},
    {u"app_settings",
        u"app_version:text!='' win_latest_version:text!='' win_min_version:text!='' "
        u"win_download_url:text!='' mac_latest_version:text!='' mac_min_version:text!='' "
        u"mac_download_url:text!='' updated_at:ts!=now",
        u"", {}, Rights::PublicRead, u""},
    {u"translation_overrides",
        u"key:text! lang:text! value:text!='' base_value:text!='' updated_at:ts!=now "
        u"updated_by:textF",
        u"key,lang", {}, Rights::PublicReadAdminWrite, u"iud"},
};

// The orders the app reads tables in, each behind the equality filters of its read: with an
// index per pair SQLite walks the rows in order instead of sorting all of them on every page.
// (Reads by "workspace_id" alone, or ordered by an identity key, are served by the scope index
// below, whose entries follow the row id.)
const std::pair<const char16_t *, const char16_t *> readOrderIndexes[] = {
    {u"nodes", u"workspace_id,sort_order,created_at"},
    {u"projects", u"workspace_id,created_at"},
    {u"tags", u"workspace_id,name"},
    {u"node_comments", u"workspace_id,created_at"},
    {u"task_completions", u"workspace_id,node_id"},
    {u"workspace_members", u"user_id,created_at"},
    {u"calendar_accounts", u"user_id,created_at"},
    {u"calendar_events", u"user_id,is_cancelled,starts_at,id"},
    {u"google_connections", u"user_id,created_at"},
    {u"calendar_series_rules", u"user_id,created_at"},
    {u"email_accounts", u"user_id,created_at"},
    {u"email_messages", u"user_id,received_at"},
    {u"inbound_tokens", u"user_id,created_at"},
};

// Matches the type at the start of the view and moves the view past it, so that the caller goes on
// with the modifiers: "text!='task'" gives Text and leaves "!='task'".
ColumnType readType(QStringView &spec)
{
    // The first matching prefix wins, so the array types must stand before their scalar ones. With
    // "text" first, "text[]!=[]" would read as Text and leave "[]!=[]", whose "[" readColumn
    // rejects as an unknown modifier.
    static const std::pair<QStringView, ColumnType> types[] = {
        {u"text[]", ColumnType::TextArray},
        {u"int[]", ColumnType::IntArray},
        {u"json[]", ColumnType::JsonArray},
        {u"text", ColumnType::Text},
        {u"int", ColumnType::Integer},
        {u"real", ColumnType::Real},
        {u"bool", ColumnType::Boolean},
        {u"ts", ColumnType::Timestamp},
        {u"date", ColumnType::Date},
        {u"obj", ColumnType::JsonObject},
    };
    for (const auto &[name, type] : types) {
        if (spec.startsWith(name)) {
            spec = spec.sliced(name.size());
            return type;
        }
    }
    // qFatal does not return, which is why no value follows it.
    qFatal("schema: unknown column type in %s", qPrintable(spec.toString()));
}

// Reads one column from left to right: name, type, modifiers, default. For "id:int!S=ident" the
// name is "id", readType takes "int", "!" clears nullable, "S" makes it ServerOnly, and "ident"
// after the "=" selects Identity. The strings are copied out of the view, so the result does not
// depend on the text it was read from.
Column readColumn(QStringView spec)
{
    Column column;
    const qsizetype colon = spec.indexOf(u':');
    column.name = spec.first(colon).toString();
    QStringView rest = spec.sliced(colon + 1);
    column.type = readType(rest);
    // The first "=" ends the modifiers and everything after it is the default, so a modifier
    // written behind the default would become part of its value.
    while (!rest.isEmpty() && rest.front() != u'=') {
        switch (rest.front().unicode()) {
        case u'!':
            column.nullable = false;
            break;
        case u'S':
            // The letters S, F, T and H all set this one field, so a column takes a single one of
            // them; with two, the later would win. "!" is independent and combines with each.
            column.access = ColumnAccess::ServerOnly;
            break;
        case u'F':
            column.access = ColumnAccess::Filled;
            break;
        case u'T':
            column.access = ColumnAccess::Touched;
            break;
        case u'H':
            column.access = ColumnAccess::Hidden;
            break;
        default:
            qFatal("schema: unknown modifier in %s", qPrintable(spec.toString()));
        }
        rest = rest.sliced(1);
    }
    // Without "=" the kind stays None, which differs from an explicit empty text: "body:text" has
    // no default, while "content:text!=''" has the empty string.
    if (rest.startsWith(u'=')) {
        const QStringView value = rest.sliced(1);
        // The bare words now, ident and uuid name a kind of value and leave defaultValue unset,
        // because the value has to be produced anew for each row. To use such a word as plain text
        // it must be quoted.
        if (value == u"now") {
            column.defaultKind = ColumnDefault::Now;
        } else if (value == u"ident") {
            column.defaultKind = ColumnDefault::Identity;
        } else if (value == u"uuid") {
            column.defaultKind = ColumnDefault::Uuid;
        } else if (value.startsWith(u'\'')) {
            column.defaultKind = ColumnDefault::Value;
            // Drops the first and last character without looking at the last, so the closing quote
            // is required. 'due_date' has 10 characters and gives the 8 from position 1; '' has 2
            // and gives an empty, non-null text.
            column.defaultValue = value.sliced(1, value.size() - 2).toString();
        } else {
            column.defaultKind = ColumnDefault::Value;
            // QJsonDocument holds an array or an object at its top, so a bare value is wrapped and
            // then taken out again: "8" is parsed as "[8]" and yields the number 8, "[1,2,3,4,5]"
            // as "[[1,2,3,4,5]]" and yields the whole array.
            const QByteArray wrapped = "[" + value.toUtf8() + "]";
            column.defaultValue = QJsonDocument::fromJson(wrapped).array().first();
        }
    }
    return column;
}

// Splitting an empty text would give a list with one empty name, which would pass for a real key;
// the check returns an empty list instead, and the code below tests for that with isEmpty().
QStringList splitKey(const char16_t *key)
{
    const QString text = QString::fromUtf16(key);
    return text.isEmpty() ? QStringList() : text.split(u',');
}

// Quotes each name on its own before joining, so workspace_id and user_id become "workspace_id",
// "user_id" and the commas stay outside the quotes.
QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(quoteIdentifier(name));
    return quoted.join(u", ");
}

// SQLite has no boolean column type, so booleans share INTEGER. Timestamps, dates, arrays and JSON
// objects all fall to the default and are declared as TEXT; a new ColumnType does so too unless it
// gets its own case.
QString sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Boolean:
        return u"INTEGER"_s;
    case ColumnType::Real:
        return u"REAL"_s;
    default:
        return u"TEXT"_s;
    }
}

} // namespace

// Compares names exactly, including case. The pointer leads into this table's own list, so it
// holds only while the table exists and its columns are not changed.
const Column *Table::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Gives null for a hidden column just as for one that does not exist, so a caller cannot tell the
// two apart from the result.
const Column *Table::visibleColumn(const QString &name) const
{
    const Column *c = column(name);
    return c && c->access != ColumnAccess::Hidden ? c : nullptr;
}

// Tells whether the given columns are exactly the primary key or one of the unique keys. Order
// does not count: "user_id,workspace_id" matches the key "workspace_id,user_id". A part of a key
// or a key with an extra column does not match, since the sizes must agree.
bool Table::isUniqueKey(const QStringList &key) const
{
    const auto same = [&key](const QStringList &candidate) {
        if (candidate.size() != key.size())
            return false;
        for (const QString &name : key) {
            if (!candidate.contains(name))
                return false;
        }
        return true;
    };
    // An empty primary key must be skipped here: it has the same size as an empty argument, and
    // the comparison would then call "no columns" a unique key.
    if (!primaryKey.isEmpty() && same(primaryKey))
        return true;
    for (const QStringList &unique : uniqueKeys) {
        if (same(unique))
            return true;
    }
    return false;
}

// Leaves out only Hidden columns; ServerOnly ones are included, because they are closed to client
// writes but not to reads.
QStringList Table::visibleColumnNames() const
{
    QStringList names;
    for (const Column &c : columns) {
        if (c.access != ColumnAccess::Hidden)
            names.append(c.name);
    }
    return names;
}

// Decided from the rights, not from the column list: task_completions and workspace_members both
// have a "user_id" column and still give false. A table set to Owner, OwnerWorkspace or
// ownRowsWrite must therefore really declare "user_id".
bool Table::hasOwnerColumn() const
{
    return rights == Rights::Owner || rights == Rights::OwnerWorkspace || ownRowsWrite;
}

Schema::Schema()
{
    for (const TableSpec &spec : tableSpecs) {
        Table table;
        table.name = QString::fromUtf16(spec.name);
        for (const QString &columnSpec : QString::fromUtf16(spec.columns).split(u' ', Qt::SkipEmptyParts))
            table.columns.append(readColumn(columnSpec));
        table.primaryKey = splitKey(spec.primaryKey);
        for (const char16_t *key : spec.uniqueKeys)
            table.uniqueKeys.append(splitKey(key));
        table.rights = spec.rights;
        // An empty text leaves all three flags false, so task_completions, for one, accepts no
        // insert, update or delete.
        const QString operations = QString::fromUtf16(spec.operations);
        table.canInsert = operations.contains(u'i');
        table.canUpdate = operations.contains(u'u');
        table.canDelete = operations.contains(u'd');
        table.workspaceOnWrite = spec.workspaceOnWrite;
        table.ownRowsWrite = spec.ownRowsWrite;
        // The size before the append is the position the new table is about to take, so the two
        // lines must stay in this order. Positions are stored instead of pointers because the list
        // may move its elements while it grows.
        _byName.insert(table.name, _tables.size());
        _tables.append(table);
    }
}

// The language runs the initialisation of a local static once, even when several threads arrive
// together. The object is const and lives until the program ends, so table pointers taken from it
// stay valid and need no lock.
const Schema &Schema::instance()
{
    static const Schema schema;
    return schema;
}

// An unknown name gives null, which the caller has to check before using the result.
const Table *Schema::table(const QString &name) const
{
    const auto it = _byName.constFind(name);
    return it == _byName.constEnd() ? nullptr : &_tables.at(*it);
}

// Doubles each quote inside the name, as SQL requires, so that it cannot end the identifier early:
// a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Returns the table statement first and its indexes after it, and they must run in that order,
// since an index needs its table. No DEFAULT clause is written for the defaults of the schema, so
// whoever inserts a row has to supply those values, above all for NOT NULL columns.
QStringList createTableStatements(const Table &table)
{
    QStringList definitions;
    // The size test comes first so that first() is not called on an empty key. The column lookup
    // is used without a null check, so a single-column primary key must name a declared column.
    const bool identityKey = table.primaryKey.size() == 1
        && table.column(table.primaryKey.first())->defaultKind == ColumnDefault::Identity;
    for (const Column &column : table.columns) {
        QString definition = quoteIdentifier(column.name) + u' ' + sqlType(column.type);
        // SQLite accepts AUTOINCREMENT only in the definition of a single INTEGER PRIMARY KEY
        // column, so identity keys such as edges.id are declared here and the table-level clause
        // below is left out for them. Such a column aliases the row id and needs no NOT NULL.
        if (identityKey && column.name == table.primaryKey.first())
            definition += u" PRIMARY KEY AUTOINCREMENT"_s;
        else if (!column.nullable)
            definition += u" NOT NULL"_s;
        definitions.append(definition);
    }
    // SQLite lets other primary keys hold null unless their columns say NOT NULL, so each key
    // column also needs its "!" in the description.
    if (!table.primaryKey.isEmpty() && !identityKey)
        definitions.append(u"PRIMARY KEY ("_s + quotedList(table.primaryKey) + u')');
    // IF NOT EXISTS makes the statements repeatable, but it also leaves an existing table as it
    // is: a column added to a description does not reach a database that already has the table.
    QStringList statements {
        u"CREATE TABLE IF NOT EXISTS %1 (%2)"_s.arg(quoteIdentifier(table.name), definitions.join(u", "))};
    // One counter runs through the unique and the read-order indexes: calendar_series_rules gets
    // "_key0" and then "_read1". Names depend on position and not on content, so after a key is
    // changed or reordered an existing index of the same name stays in place.
    int index = 0;
    for (const QStringList &key : table.uniqueKeys) {
        statements.append(u"CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
            quoteIdentifier(table.name + u"_key" + QString::number(index++)), quoteIdentifier(table.name),
            quotedList(key)));
    }
    for (const QString &scope : {u"workspace_id"_s, u"user_id"_s}) {
        // A table whose whole primary key is this column, such as user_preferences with "user_id",
        // already has an index on it. A longer key that merely starts with the column does not
        // count, so the index is still made.
        if (table.hasColumn(scope) && table.primaryKey != QStringList {scope})
            statements.append(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
                quoteIdentifier(table.name + u"_" + scope), quoteIdentifier(table.name), quoteIdentifier(scope)));
    }
    for (const auto &[name, key] : readOrderIndexes) {
        if (table.name != QStringView(name))
            continue;
        statements.append(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
            quoteIdentifier(table.name + u"_read" + QString::number(index++)), quoteIdentifier(table.name),
            quotedList(QString::fromUtf16(key).split(u','))));
    }
    return statements;
}

} // namespace kirt::backend
