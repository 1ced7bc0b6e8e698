/*
 * Holds parallel name tables for two tenants and looks names up by a zero-based index. The `av`
 * flag chooses the table, and an index past its end gives a numbered placeholder instead of
 * failing. The position in a table is the only link between a customer's title, short name and
 * contact person, so entries must be added, removed or moved in all of a tenant's customer tables
 * together.
 */
#include "sample_names.h"

#include <iterator>

namespace {

// The position decides the project number: entry 0 is project 1001. Inserting a name in the middle
// renames the projects after it.
const char *const factoryProjectNames[] = {
    "滨江花园二期主体工程", "临港物流仓库钢结构", "张江三号楼精装修",   "金桥厂区污水站改造",
    "嘉定汽配厂房扩建",     "松江大学城食堂翻新", "浦东机场货运站维修", "青浦会展中心幕墙",
    "宝山仓库屋面改造",     "闵行产业园配套道路", "奉贤化工厂管廊安装", "外高桥码头堆场硬化",
    "虹桥办公楼机电安装",   "川沙镇安置房一期",   "南汇新城学校体育馆", "金山石化储罐防腐",
    "崇明生态园温室大棚",   "徐汇滨江步道景观",   "杨浦老厂房改造工程", "昆山电子厂洁净车间",
    "太仓港冷链仓储中心",   "嘉兴纺织厂设备基础", "苏州工业园厂房加固"};

// Entry 0 is project 2001. The demo settlements refer to entries 2 and 5 by position, so those two
// must keep their places.
const char *const avProjectNames[] = {"深圳湾新年音乐会",   "华影颁奖盛典扩声",   "前海车展舞台搭建",
                                      "东莞盛典品牌发布会", "蓝海剧场音响升级",   "南山体育馆舞台灯光",
                                      "云端科技全国巡展",   "珠海会议中心扩声",   "佛山酒店宴会厅音响",
                                      "鹏城秋季车展开幕式", "惠州新视界跨年晚会", "龙岗大运中心演唱会",
                                      "天河商场中庭灯光秀", "宏图地产开盘活动"};

// Seven names, matching the n % 7 by which projects are given their managers; a longer or shorter
// table would need that divisor changed too.
const char *const factoryManagerNames[] = {"刘志军", "孙永辉", "周立伟", "徐明", "马俊峰", "朱红梅", "胡斌"};

const char *const avManagerNames[] = {"郑家乐", "林晓峰", "何文龙", "罗建华", "梁志远", "宋佳", "谢伟"};

const char *const factoryClientTitles[] = {
    "上海浦江置业有限公司",       "上海临港物流发展有限公司", "上海张江科技园开发有限公司",
    "上海金桥水务有限公司",       "上海嘉定汽车配件有限公司", "上海松江教育后勤有限公司",
    "上海浦东航港物流有限公司",   "上海青浦会展发展有限公司", "上海宝山金属仓储有限公司",
    "上海闵行产业园投资有限公司", "上海奉贤化工有限公司",     "上海外高桥港务有限公司",
    "上海虹桥商务开发有限公司",   "上海川沙城镇建设有限公司", "上海南汇教育投资有限公司",
    "上海金山石化储运有限公司",   "上海崇明生态农业有限公司", "上海徐汇滨江开发有限公司",
    "上海杨浦城市更新有限公司",   "昆山华晶电子有限公司",     "太仓港冷链物流有限公司",
    "嘉兴锦程纺织有限公司",       "苏州园区厂房管理有限公司", "上海申联机电设备有限公司",
    "上海长宁商业管理有限公司",   "上海普陀物业管理有限公司", "上海静安置地有限公司",
    "上海浦西建材贸易有限公司",   "无锡新吴精密机械有限公司", "南通海港重工有限公司"};

// Runs parallel to factoryClientTitles, 30 entries each: entry 0 here shortens entry 0 there.
const char *const factoryClientShortNames[] = {
    "浦江置业", "临港物流", "张江科技", "金桥水务", "嘉定汽配", "松江后勤", "航港物流", "青浦会展",
    "宝山仓储", "闵行产投", "奉贤化工", "外港港务", "虹桥商务", "川沙城建", "南汇教投", "金山储运",
    "崇明生态", "徐汇滨江", "杨浦更新", "华晶电子", "太仓冷链", "锦程纺织", "园区厂房", "申联机电",
    "长宁商管", "普陀物业", "静安置地", "浦西建材", "新吴精机", "海港重工"};

const char *const avClientTitles[] = {
    "深圳市星河文化传播有限公司", "广州华影传媒有限公司",         "深圳市海岸会展服务有限公司",
    "东莞市盛典活动策划有限公司", "深圳市蓝海演艺有限公司",       "佛山市金狮文化发展有限公司",
    "深圳市云端科技有限公司",     "珠海市海天会议服务有限公司",   "广州市南粤体育文化有限公司",
    "深圳市鹏城广告有限公司",     "惠州市新视界传媒有限公司",     "深圳市前海文旅发展有限公司",
    "广州天河商业管理有限公司",   "深圳市宏图地产营销有限公司",   "中山市华彩庆典服务有限公司",
    "深圳市光明汽车销售有限公司", "广州市越秀音乐厅管理有限公司", "深圳市南山教育科技有限公司",
    "江门市侨乡文化传播有限公司", "深圳市福田酒店管理有限公司",   "广州市白云展览有限公司",
    "深圳市龙岗体育中心有限公司", "肇庆市星湖旅游发展有限公司",   "深圳市宝安会展中心有限公司",
    "广州琶洲国际会议有限公司",   "深圳市罗湖商业发展有限公司",   "汕头市潮韵文化传播有限公司",
    "深圳市坪山新能源有限公司",   "清远市飞来峡旅游有限公司",     "深圳市盐田港务有限公司"};

// Runs parallel to avClientTitles, 30 entries each. These short names are also what clientName
// gives for the av tenant.
const char *const avClientShortNames[] = {
    "星河文化",   "华影传媒", "海岸会展", "盛典活动",   "蓝海演艺",   "金狮文化", "云端科技", "海天会议",
    "南粤体育",   "鹏城广告", "新视界",   "前海文旅",   "天河商管",   "宏图地产", "华彩庆典", "光明汽车",
    "越秀音乐厅", "南山教育", "侨乡文化", "福田酒店",   "白云展览",   "龙岗体育", "星湖旅游", "宝安会展",
    "琶洲会议",   "罗湖商业", "潮韵文化", "坪山新能源", "飞来峡旅游", "盐田港务"};

const char *const factoryPrincipalNames[] = {
    "黄志明", "陈国良", "杨晓东", "赵国庆", "钱文博", "孙丽华", "李海波", "周建平", "吴振华", "郑永刚",
    "冯晓燕", "陈思远", "褚明辉", "卫东升", "蒋文杰", "沈玉兰", "韩立军", "杨帆",   "朱家豪", "秦海燕",
    "尤建军", "许文静", "何志刚", "吕明亮", "施晓峰", "张红霞", "孔德华", "曹宏伟", "严美玲", "华国栋"};

const char *const avPrincipalNames[] = {
    "林志华", "陈嘉欣", "黄伟杰", "梁晓敏", "冯子健", "邓丽娟", "叶国豪", "苏文彬", "潘家明", "杜晓琳",
    "钟永强", "罗美华", "谭志勇", "温俊杰", "曾雅琪", "邱建明", "蔡丽萍", "彭浩然", "卢伟强", "余佩珊",
    "江海峰", "柯志明", "赖秀英", "黎嘉豪", "区永康", "莫晓婷", "关振华", "简家伟", "麦慧玲", "欧阳明"};

const char *const avPeerTitles[] = {
    "深圳市声景视听工程有限公司", "广州宏声音响设备有限公司",   "深圳市光影舞台设备有限公司",
    "东莞市锐声灯光音响有限公司", "佛山市天韵音响工程有限公司", "深圳市星光舞美工程有限公司",
    "广州市雅乐视听科技有限公司", "珠海市明辉舞台灯光有限公司", "深圳市博声音频技术有限公司",
    "惠州市金声演艺设备有限公司", "广州市晶彩舞台科技有限公司", "深圳市恒响音响租赁有限公司",
    "中山市奥声灯光工程有限公司"};

// Runs parallel to avPeerTitles, 13 entries each.
const char *const avPeerShortNames[] = {"声景视听", "宏声音响", "光影舞台", "锐声灯光", "天韵音响",
                                        "星光舞美", "雅乐视听", "明辉舞台", "博声音频", "金声演艺",
                                        "晶彩舞台", "恒响音响", "奥声灯光"};

// Takes the table by reference to an array so that its length N is deduced, and the bounds check
// follows the table when names are added. Past the end the index itself is appended to the
// placeholder: index 7 of the managers gives "经理 7".
template <std::size_t N>
std::string pick(const char *const (&names)[N], std::size_t index, const char *placeholder)
{
    return index < N ? std::string(names[index]) : placeholder + std::to_string(index);
}

} // namespace

namespace SampleNames {

std::string projectName(bool av, std::size_t index)
{
    // The placeholder carries the project's id rather than its index, so it doesn't go through
    // pick: the av table has 14 names, and index 14 gives "项目 2015". The factory table has 23, and
    // index 23 gives "项目 1024".
    if (av) {
        return index < std::size(avProjectNames) ? avProjectNames[index]
                                                 : "项目 " + std::to_string(2001 + index);
    }
    return index < std::size(factoryProjectNames) ? factoryProjectNames[index]
                                                  : "项目 " + std::to_string(1001 + index);
}

std::string managerName(bool av, std::size_t index)
{
    // The index is not wrapped here, so a caller that counts projects must reduce it modulo 7
    // first, or it gets a placeholder.
    return av ? pick(avManagerNames, index, "经理 ") : pick(factoryManagerNames, index, "经理 ");
}

std::string clientTitle(bool av, std::size_t index)
{
    return av ? pick(avClientTitles, index, "客户公司 ") : pick(factoryClientTitles, index, "客户公司 ");
}

std::string clientShortName(bool av, std::size_t index)
{
    return av ? pick(avClientShortNames, index, "客户 ") : pick(factoryClientShortNames, index, "客户 ");
}

std::string clientName(bool av, std::size_t index)
{
    // Goes through the other two lookups, so the placeholders differ as well: "客户 30" for av,
    // "客户公司 30" for the factory.
    return av ? clientShortName(true, index) : clientTitle(false, index);
}

std::string clientPrincipal(bool av, std::size_t index)
{
    return av ? pick(avPrincipalNames, index, "负责人 ") : pick(factoryPrincipalNames, index, "负责人 ");
}

std::string peerTitle(std::size_t index)
{
    return pick(avPeerTitles, index, "同行公司 ");
}

std::string peerShortName(std::size_t index)
{
    return pick(avPeerShortNames, index, "同行公司 ");
}

} // namespace SampleNames
